#pragma once

#include <QString>

// What looks wrong in a resident's identity number, in Chinese, or empty when it looks right or is blank.
// An 18-character number is checked by its check character (GB 11643); a 15-digit one is the older form.
// Files hold other forms too (passports, numbers of other places), so this is asked about, never refused.
QString identityNumberDoubt(const QString &text);
