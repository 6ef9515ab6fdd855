/*
 * Scales designer coordinates by one factor, read from the window's font when a DesignScale is
 * constructed, and applies it to controls; after a font change a new DesignScale is needed.
 */
#include "ui/DesignLayout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
const double kDesignLineHeight = 13.0;
}

// The factor never falls below 1: a 16-pixel line gives 16/13, turning 100 into 123, while a
// 10-pixel line leaves 100 as it is.
DesignScale::DesignScale(const QWidget& window)
    : FFactor(std::max(1.0, window.fontMetrics().height() / kDesignLineHeight))
{
}

int DesignScale::operator()(int designPixels) const { return static_cast<int>(std::lround(designPixels * FFactor)); }

QSize DesignScale::size(int width, int height) const { return QSize((*this)(width), (*this)(height)); }

void DesignScale::place(QWidget& control, DesignRect rect) const
{
    const QSize hint = control.sizeHint();
    control.setGeometry((*this)(rect.left), (*this)(rect.top), std::max((*this)(rect.width), hint.width()),
                        std::max((*this)(rect.height), hint.height()));
}

void DesignScale::placeAutoSized(QWidget& label, int left, int top) const
{
    label.move((*this)(left), (*this)(top));
    label.adjustSize();
}

void CenterOnScreen(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // With no screen at all the window keeps its position.
    if (!screen) return;
    window.setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), screen->availableGeometry()));
}
