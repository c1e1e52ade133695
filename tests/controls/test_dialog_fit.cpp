// Every dialog template of every language the program carries, at the default font: each
// label, check box, radio button, push button, group caption and list shows its whole text,
// and no two controls lie on top of each other (a control inside a group frame stays clear of
// its border and caption). Fixes belong in the template's geometry, never in the texts.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <memory>

#include "controls/LampButton.h"
#include "controls/OwnStatic.h"
#include "platform/DialogTemplate.h"
#include "platform/Strings.h"
#include "support/TestPaths.h"

namespace {

// Controls that take turns in one place: the page shows one of each pair, never both. A
// group frame named here stands for itself and everything inside it; a name list for each
// control in it.
struct Alternative {
    int templateId;
    const char* first;
    const char* second;
    const char* reason;
};
const Alternative kAlternatives[] = {
    {130, "st1423", "st1238", "stroke unit for travel sensing, else the hint to read the gear off"},
    {131, "w47_1492", "w54_1493", "local operation, or operation over the bus"},
    {134, "cown1058,cown1059,cown1060,cown1061",
     "qlin1069,cspi1070,qlin1072,cspi1075,qlin1071,cspi1074,qlin1073,cspi1076",
     "speed lists, or free speed values where the speed mode allows them"},
    {135, "w92_1500", "w95_1501", "reset and cyclic update from the PC, or over PROFIBUS"},
    {236, "w7_1180,w12_1181,w17_1182,w22_1183,w27_1184,w32_1185,w37_1186,w42_1187,w47_1188,w52_1189",
     "w8_1665,w9_1666,w13_1671,w14_1672,w18_1673,w19_1674,w23_1675,w24_1676,w28_1677,w29_1678,w33_1679,"
     "w34_1680,w38_1681,w39_1682,w43_1683,w44_1684,w48_1687,w49_1688,w53_1689,w54_1690",
     "speed lists, or free speed values where the speed mode allows them"},
    {287, "w47_1410", "w44_1407,w45_1405,w46_1408", "one bus state text, or address, rate and state of channel 1"},
    {287, "w52_1411", "w49_1420,w50_1406,w51_1409", "one bus state text, or address, rate and state of channel 2"},
    {287, "w63_1498", "w83_1499", "PROFIBUS time stamping, or the HART status"},
};

// Controls that are never shown, each with its reason.
struct Hidden {
    int templateId;
    const char* control;
    const char* reason;
};
const Hidden kHidden[] = {
    {130, "own1457", "the software functions have a tab of their own; the page hides this group"},
};

bool IsHidden(int templateId, const QWidget* w) {
    for (const Hidden& h : kHidden)
        if (h.templateId == templateId && w->objectName() == QLatin1String(h.control)) return true;
    return false;
}

// Whether `w` is one of the controls named, or lies inside the group frame of such a name.
bool IsOrIn(const QWidget* w, const char* names) {
    const QWidget* parent = w->parentWidget();
    for (const QString& name : QString::fromLatin1(names).split(u',')) {
        if (w->objectName() == name) return true;
        const QWidget* frame = parent ? parent->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly) : nullptr;
        if (frame && frame != w && frame->geometry().contains(w->geometry())) return true;
    }
    return false;
}

bool Alternatives(int templateId, const QWidget* a, const QWidget* b) {
    for (const Alternative& e : kAlternatives) {
        if (e.templateId != templateId) continue;
        if ((IsOrIn(a, e.first) && IsOrIn(b, e.second)) || (IsOrIn(a, e.second) && IsOrIn(b, e.first))) return true;
    }
    return false;
}

// The text as drawn: a single "&" marks the mnemonic and takes no room, "&&" is one "&".
QString Drawn(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

int TextWidth(const QFontMetrics& fm, const QString& text) {
    int width = 0;
    for (const QString& line : Drawn(text).split(u'\n')) width = std::max(width, fm.horizontalAdvance(line));
    return width;
}

QString Describe(const QWidget* w) {
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    return QStringLiteral("%1 \"%2\"").arg(w->objectName(), text.left(40).replace(u'\n', u' '));
}

// A frame that other controls of the same parent may lie in: a group box.
bool IsGroupFrame(const QWidget* w) {
    if (auto* s = qobject_cast<const COwnStatic*>(w)) return s->IsGroupBox();
    return qobject_cast<const QGroupBox*>(w) != nullptr;
}

QString FrameTitle(const QWidget* w) {
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* s = qobject_cast<const COwnStatic*>(w)) return s->title();
    return {};
}

// The room inside a group frame: clear of its border lines and of its caption.
QRect FrameInside(const QWidget* frame) {
    const QRect r = frame->geometry();
    const int top = FrameTitle(frame).isEmpty() ? 2 : frame->fontMetrics().height();
    return r.adjusted(2, top, -2, -2);
}

// Where the caption of a group frame is drawn, in the frame's coordinates.
QRect CaptionRect(const QWidget* frame, const QString& title) {
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = title;
    option.textAlignment = Qt::AlignLeft;
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
}

// What a control needs to show its text, or an invalid size when it has no text to check.
QSize Needed(QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    if (auto* s = qobject_cast<COwnStatic*>(w)) {
        if (s->title().isEmpty()) return {};
        if (s->IsGroupBox()) {
            const QRect caption = CaptionRect(s, s->title());
            return {caption.left() + TextWidth(fm, s->title()) + 4, 0};
        }
        if (s->IsOwnerDraw()) return {TextWidth(fm, s->title()) + 8, fm.height()};
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty()) return {};
        if (label->wordWrap()) return {0, label->heightForWidth(label->width())};
        return label->sizeHint();
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        if (static_cast<QAbstractButton*>(w)->text().isEmpty()) return {};
        return w->sizeHint();
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty()) return {};
        // The text between the button's bevel and its margins.
        const int bevel = 2 * (w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) / 2 +
                               w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w));
        return {TextWidth(fm, button->text()) + bevel, fm.height() + 4};
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->title().isEmpty()) return {};
        const QRect caption = CaptionRect(group, group->title());
        return {caption.left() + TextWidth(fm, group->title()) + 4, 0};
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        int widest = 0;
        for (int i = 0; i < list->count(); ++i) widest = std::max(widest, TextWidth(fm, list->item(i)->text()));
        if (widest == 0) return {};
        return {widest + 2 * list->frameWidth() + 8 + list->verticalScrollBar()->sizeHint().width(), 0};
    }
    return {};
}

QStringList CheckFit(int templateId, QWidget* root) {
    QStringList problems;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || IsHidden(templateId, w)) continue;
        const QSize needed = Needed(w);
        if (!needed.isValid()) continue;
        const bool wide = needed.width() > w->width();
        const bool tall = needed.height() > w->height();
        if (wide || tall)
            problems << QStringLiteral("%1 is %2x%3, needs %4x%5")
                            .arg(Describe(w))
                            .arg(w->width())
                            .arg(w->height())
                            .arg(needed.width())
                            .arg(needed.height());
    }
    return problems;
}

QStringList CheckOverlaps(int templateId, QWidget* root) {
    QStringList problems;
    QList<QWidget*> parents{root};
    parents += root->findChildren<QWidget*>();
    for (QWidget* parent : parents) {
        QList<QWidget*> children;
        for (QObject* o : parent->children())
            if (auto* c = qobject_cast<QWidget*>(o);
                c && !c->isWindow() && c->isVisibleTo(root) && !IsHidden(templateId, c))
                children << c;
        for (int i = 0; i < children.size(); ++i) {
            for (int j = i + 1; j < children.size(); ++j) {
                QWidget* a = children[i];
                QWidget* b = children[j];
                if (!a->geometry().intersects(b->geometry())) continue;
                if (Alternatives(templateId, a, b)) continue;
                // A control lying in a group frame is fine when it keeps clear of the frame's
                // lines and caption.
                if (IsGroupFrame(a) && FrameInside(a).contains(b->geometry())) continue;
                if (IsGroupFrame(b) && FrameInside(b).contains(a->geometry())) continue;
                problems << QStringLiteral("%1 overlaps %2").arg(Describe(a), Describe(b));
            }
        }
    }
    return problems;
}

// The codes of the language packs beside the program ("" stands for the built-in German set).
QStringList LanguageSets() {
    QStringList codes{QString()};
    const QDir bin(plat::BuildPath(QStringLiteral("/bin")));
    for (const QString& pack : bin.entryList({QStringLiteral("COM-TORVA_*.rcc")}, QDir::Files))
        codes << pack.mid(10, pack.size() - 14);
    return codes;
}

}  // namespace

TEST(DialogFit, EveryTemplateShowsItsTextsAndNoControlsOverlap) {
    plat::RegisterControlClass(QStringLiteral("CHWFButton"), [](QWidget* parent) { return new QPushButton(parent); });
    plat::SetLanguagePackFolder(plat::BuildPath(QStringLiteral("/bin")));
    int checked = 0;
    for (const QString& code : LanguageSets()) {
        // A pack brings only the templates it translates; the others are the German ones,
        // checked already.
        if (!code.isEmpty()) {
            ASSERT_TRUE(plat::LoadLanguagePack(code)) << code.toStdString();
        }
        const QString set = code.isEmpty() ? QStringLiteral(":/de/dialogs") : QStringLiteral(":/pack/dialogs");
        for (const QString& name : QDir(set).entryList({QStringLiteral("*.ui")}, QDir::Files, QDir::Name)) {
            const QString path = set + u'/' + name;
            const int templateId = QFileInfo(name).baseName().toInt();
            QString error;
            std::unique_ptr<QWidget> root(plat::LoadTemplateFile(path, nullptr, false, &error));
            ASSERT_TRUE(root) << error.toStdString();
            // Lamps carry their colour as caption; the pages make them 16-pixel images.
            for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
                const QString caption = button->text().trimmed().toUpper();
                if (caption == QLatin1String("GREEN") || caption == QLatin1String("RED")) AutoLoadLamp(button);
            }
            root->setAttribute(Qt::WA_DontShowOnScreen);
            root->show();
            QStringList problems = CheckFit(templateId, root.get());
            problems += CheckOverlaps(templateId, root.get());
            EXPECT_TRUE(problems.isEmpty()) << path.toStdString() << " (" << root->windowTitle().toStdString()
                                            << "):\n  " << problems.join(QStringLiteral("\n  ")).toStdString();
            ++checked;
        }
    }
    plat::UseBuiltInLanguage();
    plat::SetLanguagePackFolder(QString());
    EXPECT_GT(checked, 40);
}
