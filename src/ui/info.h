#pragma once

#include <QString>

class QWidget;

// The program's one message dialog: caption "提示信息", a warning icon, "确定" (1) and "取消" (2).
// Returns 1 only when "确定" was pressed; closing the box answers 2.
namespace InfoAnswer {
constexpr int Ok = 1;
constexpr int Cancel = 2;
} // namespace InfoAnswer

// defaultAnswer is the button Enter presses: questions before destructive actions pass Cancel.
int info(const QString &text, QWidget *parent = nullptr, int defaultAnswer = InfoAnswer::Ok);

// A word that something was done: an information icon and "确定" alone, nothing to decide.
void notice(const QString &text, QWidget *parent = nullptr);
