#pragma once

#include <QString>

// Who is logged in for this run, with the rights; a right is granted when not 0.
struct LoginState
{
    QString account;
    int del = 0;
    int rygl = 0;
    int grxx = 0; // 查看个人信息: identity numbers and phones in clear

    bool mayDelete() const { return del != 0; }
    bool mayManageAccounts() const { return rygl != 0; }
    bool mayViewPersonalData() const { return grxx != 0; }
    void clear() { *this = LoginState(); }
};
