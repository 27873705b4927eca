#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The text, money and pinyin helpers as one small object, so that a screen can
// keep a `mylib1` member and call `mylib1.getcnpy(...)`. It holds no state; every
// method forwards to the free function of the same name in namespace vd
// (util/pinyin.h, util/money_words.h, util/markers.h, util/misc_text.h,
// util/desktop.h, util/program_folder.h), where the behaviour is described.
namespace vd {

class Tmylib {
public:
    // Paths, timing and small operations.
    QString getpath() const;
    QString GetTempDirectory() const;
    void mycreate(const QString& S, const QString& sub) const;
    void Delay(int MSecs) const;
    bool contactus(const QString& ead, const QString& s1, const QString& s3) const;
    QString getmyran() const;
    QString getmyran5() const;
    bool IsDigit(const QString& S) const;
    QString gettbid(const QString& sr) const;
    QString gettdvalue(const QStringList& ts, const QString& name) const;

    // Marker extraction and deletion.
    QString copyab(const QString& Src, const QString& Before, const QString& After) const;
    QString copyabnoab(const QString& Src, const QString& Before, const QString& After) const;
    QString copyabnoab2(const QString& Src, const QString& Before, const QString& After) const;
    QString copyalls1tos2(const QString& Src, const QString& Before, const QString& After) const;
    QString copyallnos1s2(const QString& Src, const QString& Before, const QString& After) const;
    QString copyonenos1s2(const QString& Src, const QString& Before, const QString& After) const;
    QString copyalltotd(QStringList& td, const QString& Src, const QString& Before,
                        const QString& After) const;
    QString dels1tos2(const QString& Src, const QString& bef, const QString& ed) const;
    QString mydels1tos2(const QString& Src, const QString& bef, const QString& ed) const;
    QString delab(const QString& Src, const QString& Before, const QString& After) const;
    QString mydelab(const QString& Src, const QString& Before, const QString& After) const;
    QString delabnospace(const QString& Src, const QString& Before, const QString& After) const;

    // Pinyin and money.
    QString getcnpy(const QString& CnString) const;
    char mychar(const QByteArray& zzchar) const;
    QByteArray Dis(const QByteArray& ss, const QByteArray& StrInd) const;
    QString Dis(const QString& ss, const QString& StrInd) const;
    std::optional<QString> UpperCaseMoney(double Money) const;
};

} // namespace vd
