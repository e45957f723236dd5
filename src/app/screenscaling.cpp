/*
 * Turns a screen size into scale factors against the design size, and rounds scaled edges, extents
 * and font sizes through one half-to-even helper.
 */
#include "app/screenscaling.h"

#include <cfenv>
#include <cmath>

ScreenFactors screenFactors(const QSize &screen)
{
    ScreenFactors f;
    f.scaleY = screen.height() / double(designScreenSize.height());
    f.scaleX = screen.width() / double(designScreenSize.width());
    // The font factor is the smaller of the two scales, so text is never stretched past either
    // axis. For example, 1280 × 768 gives scaleX 1.25 and scaleY 1.0, so the font factor is 1.0.
    f.font = f.scaleY >= f.scaleX ? f.scaleX : f.scaleY;
    return f;
}

int roundHalfEven(double value)
{
    // nearbyint follows the rounding mode; pin it so a changed mode elsewhere cannot leak in.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return static_cast<int>(rounded);
}

QRect scaleBounds(const QRect &bounds, double scaleX, double scaleY)
{
    const int left = roundHalfEven(bounds.x() * scaleX);
    const int top = roundHalfEven(bounds.y() * scaleY);
    const int right = roundHalfEven((bounds.x() + bounds.width()) * scaleX);
    const int bottom = roundHalfEven((bounds.y() + bounds.height()) * scaleY);
    // Because edges are rounded before width is formed, x 1 and width 2 at a scale of 1.5 give a
    // left edge of 2 (1.5 rounds to 2) and a right edge of 4 (4.5 rounds to 4), so the width is 2.
    return {left, top, right - left, bottom - top};
}

int scaleExtent(int extent, double scale)
{
    return roundHalfEven(extent * scale);
}

int scaleFontSize(double size, double fontFactor)
{
    return roundHalfEven(size * fontFactor);
}
