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

#include "controls/OwnStatic.h"
#include "platform/DialogTemplate.h"
#include "platform/Strings.h"

namespace {

// Controls whose text may stay wider than the control, each with its reason.
struct Exception {
    int templateId;
    const char* control;  // object name in the template
    const char* reason;
};
const Exception kExceptions[] = {
    {0, "", ""},  // placeholder so the table is never empty
};

bool Excepted(int templateId, const QWidget* w) {
    for (const Exception& e : kExceptions)
        if (e.templateId == templateId && w->objectName() == QLatin1String(e.control)) return true;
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
        if (!w->isVisibleTo(root) || Excepted(templateId, w)) continue;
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
            if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow() && c->isVisibleTo(root)) children << c;
        for (int i = 0; i < children.size(); ++i) {
            for (int j = i + 1; j < children.size(); ++j) {
                QWidget* a = children[i];
                QWidget* b = children[j];
                if (!a->geometry().intersects(b->geometry())) continue;
                if (Excepted(templateId, a) || Excepted(templateId, b)) continue;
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
    const QDir bin(QStringLiteral(COMTORVA_BUILD_DIR "/bin"));
    for (const QString& pack : bin.entryList({QStringLiteral("COM-TORVA_*.rcc")}, QDir::Files))
        codes << pack.mid(10, pack.size() - 14);
    return codes;
}

}  // namespace

TEST(DialogFit, EveryTemplateShowsItsTextsAndNoControlsOverlap) {
    plat::RegisterControlClass(QStringLiteral("CHWFButton"), [](QWidget* parent) { return new QPushButton(parent); });
    plat::SetLanguagePackFolder(QStringLiteral(COMTORVA_BUILD_DIR "/bin"));
    int checked = 0;
    for (const QString& code : LanguageSets()) {
        // A pack brings only the templates it translates; the others are the German ones,
        // checked already.
        if (!code.isEmpty()) ASSERT_TRUE(plat::LoadLanguagePack(code)) << code.toStdString();
        const QString set = code.isEmpty() ? QStringLiteral(":/de/dialogs") : QStringLiteral(":/pack/dialogs");
        for (const QString& name : QDir(set).entryList({QStringLiteral("*.ui")}, QDir::Files, QDir::Name)) {
            const QString path = set + u'/' + name;
            const int templateId = QFileInfo(name).baseName().toInt();
            QString error;
            std::unique_ptr<QWidget> root(plat::LoadTemplateFile(path, nullptr, false, &error));
            ASSERT_TRUE(root) << error.toStdString();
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
