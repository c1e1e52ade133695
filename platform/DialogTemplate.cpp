/*
 * Loads dialog templates from Qt Designer files, finds controls by their ctrlId property and
 * checks template files without building widgets. A function-local registry of control factories,
 * seeded with the spin button, is consulted by TemplateLoader for every widget the loader makes,
 * and RegisterControlClass writes into that same registry. CheckTemplateFile walks the XML with a
 * stack of open widget elements and judges each widget when its element closes, which is when its
 * ctrlId has been read.
 */
#include "platform/DialogTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUiLoader>
#include <QXmlStreamReader>
#include <map>
#include <set>

#include "platform/SpinButton.h"
#include "platform/Strings.h"

namespace plat {
namespace {

// A function-local static is built on first use, so a registration made during static
// initialisation elsewhere still finds the map.
std::map<QString, ControlFactory>& Factories() {
    // The platform's own controls are always creatable.
    static std::map<QString, ControlFactory> f = {
        {QStringLiteral("CSpinButtonCtrl"), [](QWidget* parent) { return new CSpinButtonCtrl(parent); }},
    };
    return f;
}

QString& TemplateFolder() {
    static QString folder;
    return folder;
}

// Creates our registered classes and, for a loaded root, a plain container.
class TemplateLoader : public QUiLoader {
public:
    TemplateLoader(QWidget* parent, bool rootContainer) : m_parent(parent), m_rootContainer(rootContainer) {}

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        QWidget* w = nullptr;
        // Only the first widget asked for can become the container: m_rootMade is set after that
        // first call whichever branch ran.
        if (m_rootContainer && !m_rootMade && parent == m_parent) {
            w = new QWidget(parent);
        } else {
            auto it = Factories().find(className);
            if (it != Factories().end()) w = it->second(parent);
        }
        m_rootMade = true;
        // Classes without a factory, and a factory that returns null, fall back to the loader's
        // own widgets, which name themselves.
        if (!w) return QUiLoader::createWidget(className, parent, name);
        w->setObjectName(name);
        return w;
    }

private:
    QWidget* m_parent;
    bool m_rootContainer;
    bool m_rootMade = false;
};

}  // namespace

void RegisterControlClass(const QString& className, ControlFactory factory) {
    Factories()[className] = std::move(factory);
}

QString DialogTemplatePath(int templateId) {
    const QString name = QStringLiteral("%1.ui").arg(templateId);
    // An empty folder means no override, and a test folder wins only for the files it actually
    // holds.
    if (!TemplateFolder().isEmpty()) {
        const QString p = QDir(TemplateFolder()).filePath(name);
        if (QFileInfo::exists(p)) return p;
    }
    return ResourcePath(QStringLiteral("dialogs/") + name);
}

void SetDialogTemplateFolder(const QString& folder) {
    TemplateFolder() = folder;
}

QWidget* LoadTemplateFile(const QString& path, QWidget* parent, bool rootContainer, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return nullptr;
    }
    TemplateLoader loader(parent, rootContainer);
    QWidget* root = loader.load(&file, parent);
    if (!root && error) *error = QStringLiteral("%1: %2").arg(path, loader.errorString());
    return root;
}

int ControlId(const QObject* control, int fallback) {
    if (!control) return fallback;
    bool ok = false;
    // A control without the property gives an invalid variant, so ok stays false and the fallback
    // is returned.
    const int id = control->property(kCtrlIdProperty).toInt(&ok);
    return ok ? id : fallback;
}

QWidget* FindControl(const QWidget* root, int id) {
    if (!root) return nullptr;
    // The fallback -2 keeps controls without a ctrlId from matching a search for IDC_STATIC. The
    // root is tried before its descendants, and the first match wins.
    if (ControlId(root, IDC_STATIC - 1) == id) return const_cast<QWidget*>(root);
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* w : children)
        if (ControlId(w, IDC_STATIC - 1) == id) return w;
    return nullptr;
}

QStringList CheckTemplateFile(const QString& path, int templateId) {
    QStringList problems;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QStringLiteral("%1: cannot be read").arg(path)};
    QXmlStreamReader xml(&file);

    struct Open {
        QString cls, name;
        bool hasId = false;
        int id = 0;
    };
    std::vector<Open> stack;  // open <widget> elements
    std::map<int, QString> seen;
    int depthInProperty = 0;  // inside <property name="ctrlId"> of the innermost widget
    bool rootDone = false;
    const QString file_ = QFileInfo(path).fileName();

    // A widget is the root when popping it empties the stack. Plain QWidget children may lack an
    // id, and IDC_STATIC never counts as a duplicate. For example, a second widget with id 1001 is
    // reported together with the name of the first.
    auto closeWidget = [&]() {
        Open w = stack.back();
        stack.pop_back();
        const bool isRoot = stack.empty();
        const bool plainContainer = !isRoot && w.cls == QLatin1String("QWidget");
        if (isRoot) rootDone = true;
        if (!w.hasId) {
            if (!plainContainer) problems << QStringLiteral("%1: %2 \"%3\" has no ctrlId").arg(file_, w.cls, w.name);
            return;
        }
        if (isRoot) {
            if (templateId >= 0 && w.id != templateId)
                problems << QStringLiteral("%1: root ctrlId %2, expected %3").arg(file_).arg(w.id).arg(templateId);
        }
        if (w.id == IDC_STATIC) return;
        auto [it, inserted] = seen.emplace(w.id, w.name);
        if (!inserted)
            problems << QStringLiteral("%1: ctrlId %2 used by \"%3\" and \"%4\"")
                            .arg(file_)
                            .arg(w.id)
                            .arg(it->second, w.name);
    };

    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto tag = xml.name();
            if (tag == QLatin1String("widget")) {
                stack.push_back(
                    {xml.attributes().value("class").toString(), xml.attributes().value("name").toString()});
            } else if (tag == QLatin1String("property") && !stack.empty() &&
                       xml.attributes().value("name") == QLatin1String(kCtrlIdProperty)) {
                // Depth 1 means inside the ctrlId property of the innermost open widget. Each
                // value element inside it raises the depth, so its direct child sits at depth 2.
                depthInProperty = 1;
            } else if (depthInProperty > 0) {
                ++depthInProperty;
                if (tag == QLatin1String("number")) {
                    bool ok = false;
                    const int id = xml.readElementText().trimmed().toInt(&ok);
                    // readElementText has already passed the end element, so the end-element
                    // branch will never see it; this decrement balances the increment above.
                    --depthInProperty;  // readElementText consumed the end element
                    if (ok) {
                        stack.back().hasId = true;
                        stack.back().id = id;
                    } else {
                        problems << QStringLiteral("%1: \"%2\" has a ctrlId that is no number")
                                        .arg(file_, stack.back().name);
                    }
                } else if (depthInProperty == 2) {
                    problems
                        << QStringLiteral("%1: \"%2\" has a ctrlId that is not an int").arg(file_, stack.back().name);
                }
            }
        } else if (xml.isEndElement()) {
            // End elements inside the property only unwind the depth, so they never close a
            // widget.
            if (depthInProperty > 0) {
                --depthInProperty;
            } else if (xml.name() == QLatin1String("widget") && !stack.empty()) {
                closeWidget();
            }
        }
    }
    if (xml.hasError())
        problems << QStringLiteral("%1: %2").arg(file_, xml.errorString());
    else if (!rootDone && problems.isEmpty())
        problems << QStringLiteral("%1: no root widget").arg(file_);
    return problems;
}

}  // namespace plat
