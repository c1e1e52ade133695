#pragma once
// A push button that draws its caption in a colour of its own (the service page's
// "HW Fehler", red while the actuator reports a hardware fault). Dialog templates create it
// by its class name "CHWFButton" once Register has run.

#include <QColor>
#include <QPushButton>

class CHWFButton : public QPushButton {
    Q_OBJECT
public:
    explicit CHWFButton(QWidget* parent = nullptr);

    QColor TextColor() const { return m_crText; }
    // Sets the caption colour; repaints only when it changed. Returns whether it changed.
    bool SetTextColor(const QColor& color);
    // The system's button-text colour, the initial one.
    static QColor DefaultTextColor();
    // Makes the template loader create the class (idempotent).
    static void Register();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_crText;
};
