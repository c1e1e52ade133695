#pragma once
// The torque-curve file commands of the parameter view: "Momentenkurve speichern" (32803) and
// "Momentenkurve aus Datei laden" (32804). The file dialogs start in the folder of the setting
// "PathMomKurve"; the folder of a chosen file is stored there again.

#include <QString>
#include <functional>

class QWidget;

// What the commands ask of the user; tests replace it. Returns the chosen path or an empty
// text on cancel. `save` picks the save dialog, `filter` is in Qt's form.
using CurveFileChooser = std::function<QString(QWidget* parent, bool save, const QString& title,
                                               const QString& startPath, const QString& filter)>;
void SetCurveFileChooser(CurveFileChooser chooser);  // empty restores the Qt dialogs

// Default file names: the works number in decimal and the suffix.
QString DefaultCurveSaveName();  // "<works number>_TGraph.xls"
QString DefaultCurveLoadName();  // "<works number>_Momkurve.xls"

// Messages of the commands (string ids, "%1" is the path).
constexpr unsigned kCannotWriteCurveFile = 60401;
constexpr unsigned kMalformedCurveFile = 60402;

// 32803. True when a file was written.
bool SaveTorqueCurveCommand(QWidget* parent);
// 32804. True when a file was loaded; afterwards `loaded` (if given) receives the flange flag
// so the view can show it on the curve page and repaint the curves. A file that cannot be
// read is reported and leaves the curves as they were.
bool LoadTorqueCurveCommand(QWidget* parent, const std::function<void(int torqueFlange)>& loaded);
