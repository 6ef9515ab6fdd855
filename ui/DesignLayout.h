// Placing controls from the designer's pixel geometry. The windows were laid
// out for an 8-point font whose lines are 13 pixels high; DesignScale grows
// every position and size by the ratio of the window's own font, so rows,
// order and grouping stay as designed whatever the framework's font.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

struct DesignRect {
    int left, top, width, height;
};

class DesignScale {
public:
    explicit DesignScale(const QWidget& window);

    int operator()(int designPixels) const;
    QSize size(int width, int height) const;
    // Places the control; it stays at least as large as its own size hint.
    void place(QWidget& control, DesignRect rect) const;
    // Places a label that sizes itself to its text.
    void placeAutoSized(QWidget& label, int left, int top) const;

private:
    double FFactor;
};

// Moves a top-level window so that its client area is centred on its screen.
void CenterOnScreen(QWidget& window);
