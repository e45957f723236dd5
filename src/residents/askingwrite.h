#pragma once

#include "residents/residentstore.h"

#include <functional>

class QWidget;

// Runs a check-in, correction or move, asking each question it returns over parent (Enter answers 取消)
// and running it again with that consent on 确定. A refusal is shown. The id written, 0 when nothing was.
int writeAsking(const std::function<ResidentResult(ResidentConsent)> &write, QWidget *parent);
