/*
 * Builds fonts that ask for 微软雅黑 first, then other families that draw Simplified Chinese, and last
 * the generic sans-serif, at a pixel size.
 */
#include "ui/fonts.h"

QStringList yaheiFamilies()
{
    return {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
            QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("sans-serif")};
}

QFont yaheiFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(yaheiFamilies());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
