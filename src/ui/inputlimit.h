#pragma once

#include <QString>

class QWidget;

// Caps the text of a line input, an editable drop-down or a plain-text box at `maximum` characters. When
// typing or pasting reaches the cap, a hint at the input says so ("姓名最多 20 个字").
void limitInput(QWidget *input, int maximum, const QString &caption);

// The hint's text, also the input's tool tip unless it has one.
QString limitText(int maximum, const QString &caption);
