#pragma once

#include <QRect>
#include <QSize>

// The arithmetic of fitting a window laid out for a 1024 × 768 screen to another screen size.
// Rectangles are bounds relative to the parent; the right and bottom edges are exclusive
// (left + width, top + height), which is what gets scaled.

inline constexpr QSize designScreenSize{1024, 768};

struct ScreenFactors
{
    double scaleX = 1.0;
    double scaleY = 1.0;
    double font = 1.0; // the smaller of the two
};

ScreenFactors screenFactors(const QSize &screen);

// Nearest integer, halves to the even one (12.5 → 12, 117.5 → 118).
int roundHalfEven(double value);

// Each edge is scaled and rounded on its own; width and height are formed from the rounded edges.
QRect scaleBounds(const QRect &bounds, double scaleX, double scaleY);

// A fixed extent (a header's fixed height) scaled as an edge at 0 to that extent.
int scaleExtent(int extent, double scale);

// Font sizes are whole numbers (points, or pixels for a font sized in pixels).
int scaleFontSize(double size, double fontFactor);
