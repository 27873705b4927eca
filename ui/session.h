#pragma once

#include <QString>
#include <array>

namespace vd {

// The signed-in user's twenty right flags d1..d20; a flag is granted when it is 1.
struct Rights {
    std::array<int, 20> d{};

    bool granted(int flag) const {
        return flag >= 1 && flag <= 20 && d[static_cast<std::size_t>(flag - 1)] == 1;
    }
    static Rights all() {
        Rights p;
        p.d.fill(1);
        return p;
    }
};

// Rights flags that the program tests, by name.
enum Right : int {
    kNoRight = 0,
    kRightClearData = 1,    // 数据库清理权限
    kRightParameters = 2,   // 全局参数设置权限
    kRightRestore = 3,      // 数据库恢复权限
    kRightFields = 4,       // 会员字段扩展权限
    kRightRecharge = 5,     // 会员冲值权限
    kRightAddMember = 6,    // 新增会员权限
    kRightEditMember = 7,   // 修改会员资料权限
    kRightDeleteMember = 8, // 删除会员权限
    kRightLevels = 9,       // 会员等级参数权限
    kRightDrawer = 10,      // 开钱箱权限: the tool-bar button "开钱箱"
    kRightTill = 11,        // 收银对账权限: the till reconciliation
};

// Shown when a user opens a screen or runs an action whose right is missing.
inline const QString kNoRightMessage = QStringLiteral("您没有权限操作本项目哦，如需操作请联系系统管理员");

// Who is signed in: the operator name handed to the transaction screens, the
// user kind and the rights.
struct Session {
    QString user;
    bool administrator = false;
    Rights rights;

    // Whether the user may do what needs `right` (kNoRight: anyone may).
    bool allows(Right right) const { return right == kNoRight || rights.granted(right); }
    // The same for an opener that may have no session: without one, only what
    // needs no right.
    static bool allows(const Session* session, Right right) {
        return session ? session->allows(right) : right == kNoRight;
    }
    // The rights of a session that may be missing: none without one.
    static Rights rightsOf(const Session* session) { return session ? session->rights : Rights{}; }

    QString kindText() const {
        return administrator ? QStringLiteral("系统管理员") : QStringLiteral("普通用户");
    }
};

} // namespace vd
