#pragma once
// A coloured caption: a static text or the caption of a group box, in dark blue, whose text
// background turns yellow while the control is marked (the navigation tree marks the control
// it points at). With "ownerDraw" set it draws itself as a push button and emits clicked().
//
// Templates create it as a custom widget extending QLabel. Setting "title" (as for a
// QGroupBox) makes it a group box; "text" alone makes it a static caption.

#include <QColor>
#include <QLabel>

class COwnStatic : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool groupBox READ IsGroupBox WRITE SetGroupBox)
    Q_PROPERTY(bool ownerDraw READ IsOwnerDraw WRITE SetOwnerDraw)

public:
    explicit COwnStatic(QWidget* parent = nullptr);
    ~COwnStatic() override;

    // Yellow text background when non-zero, the menu colour otherwise. Takes effect at the
    // next repaint; the caller repaints when it wants the change seen at once.
    void SetMarked(int bMarked);
    bool IsMarked() const { return m_bMarked; }

    QColor TextColor() const { return m_crText; }
    QColor BackgroundColor() const { return m_crBack; }
    // The colour of the control's area outside the text cells; it never changes.
    QColor BrushColor() const { return m_brush; }
    static QColor MenuColor();
    static QColor MarkColor() { return QColor(255, 255, 0); }

    QString title() const { return text(); }
    void setTitle(const QString& title);
    bool IsGroupBox() const { return m_bGroupBox; }
    void SetGroupBox(bool groupBox);
    bool IsOwnerDraw() const { return m_bOwnerDraw; }
    void SetOwnerDraw(bool ownerDraw);

    // Where the caption's text is drawn, in the control's coordinates.
    QRect TextRect() const;

    static void Register();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintGroupBox(QPainter& painter);
    void PaintButton(QPainter& painter);
    void PaintStatic(QPainter& painter);
    int TextFlags() const;

    QColor m_crText{10, 10, 100};
    QColor m_crBack;
    QColor m_brush;
    bool m_bMarked = false;
    bool m_bGroupBox = false;
    bool m_bOwnerDraw = false;
    bool m_bPressed = false;
};
