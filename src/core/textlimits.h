#pragma once

// The longest text each input takes. The file's columns are plain text without a size; these bounds keep
// a row printable on one line and a drop-down item readable.
namespace TextLimit {
inline constexpr int name = 20;       // 姓名
inline constexpr int sex = 4;         // 性别 (男, 女, or as an office writes it)
inline constexpr int mobile = 20;     // 手机
inline constexpr int department = 30; // 部门
inline constexpr int identity = 20;   // 身份证 (18 characters in the mainland form)
inline constexpr int building = 20;   // 楼号
inline constexpr int floor = 10;      // 楼层, as stored ("12楼")
inline constexpr int room = 10;       // 房间号, as stored
inline constexpr int range = 21;      // a floor or room range as typed ("1-10")
inline constexpr int account = 20;    // 帐号
inline constexpr int password = 64;   // 密码
} // namespace TextLimit
