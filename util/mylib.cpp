/*
 * Offers the vd namespace's free helpers as const member functions of Tmylib. Each method passes
 * its arguments unchanged to the free function of the same name and returns its result, so results
 * and edge cases are those of that function. No method body reads or writes a member of Tmylib.
 */
#include "util/mylib.h"

#include "util/desktop.h"
#include "util/markers.h"
#include "util/misc_text.h"
#include "util/money_words.h"
#include "util/pinyin.h"
#include "util/program_folder.h"

namespace vd {

// The vd:: qualification is needed: inside a member function, an unqualified call finds the member
// itself and would recurse without end.
QString Tmylib::getpath() const {
    return vd::getpath();
}

// The result ends in "/", so a file name can be appended directly.
QString Tmylib::GetTempDirectory() const {
    return vd::GetTempDirectory();
}

// A failed creation is not reported here either, and the caller finds out on first use of the
// folder.
void Tmylib::mycreate(const QString& S, const QString& sub) const {
    vd::mycreate(S, sub);
}

// Application events keep being handled during the wait, and zero or less returns at once.
void Tmylib::Delay(int MSecs) const {
    vd::Delay(MSecs);
}

bool Tmylib::contactus(const QString& ead, const QString& s1, const QString& s3) const {
    return vd::contactus(ead, s1, s3);
}

QString Tmylib::getmyran() const {
    return vd::getmyran();
}

QString Tmylib::getmyran5() const {
    return vd::getmyran5();
}

bool Tmylib::IsDigit(const QString& S) const {
    return vd::IsDigit(S);
}

QString Tmylib::gettbid(const QString& sr) const {
    return vd::gettbid(sr);
}

QString Tmylib::gettdvalue(const QStringList& ts, const QString& name) const {
    return vd::gettdvalue(ts, name);
}

QString Tmylib::copyab(const QString& Src, const QString& Before, const QString& After) const {
    return vd::copyab(Src, Before, After);
}

QString Tmylib::copyabnoab(const QString& Src, const QString& Before, const QString& After) const {
    return vd::copyabnoab(Src, Before, After);
}

QString Tmylib::copyabnoab2(const QString& Src, const QString& Before, const QString& After) const {
    return vd::copyabnoab2(Src, Before, After);
}

QString Tmylib::copyalls1tos2(const QString& Src, const QString& Before, const QString& After) const {
    return vd::copyalls1tos2(Src, Before, After);
}

QString Tmylib::copyallnos1s2(const QString& Src, const QString& Before, const QString& After) const {
    return vd::copyallnos1s2(Src, Before, After);
}

QString Tmylib::copyonenos1s2(const QString& Src, const QString& Before, const QString& After) const {
    return vd::copyonenos1s2(Src, Before, After);
}

// `td` is passed by reference, so whatever the free function appends reaches the caller's list.
QString Tmylib::copyalltotd(QStringList& td, const QString& Src, const QString& Before,
                            const QString& After) const {
    return vd::copyalltotd(td, Src, Before, After);
}

QString Tmylib::dels1tos2(const QString& Src, const QString& bef, const QString& ed) const {
    return vd::dels1tos2(Src, bef, ed);
}

QString Tmylib::mydels1tos2(const QString& Src, const QString& bef, const QString& ed) const {
    return vd::mydels1tos2(Src, bef, ed);
}

QString Tmylib::delab(const QString& Src, const QString& Before, const QString& After) const {
    return vd::delab(Src, Before, After);
}

QString Tmylib::mydelab(const QString& Src, const QString& Before, const QString& After) const {
    return vd::mydelab(Src, Before, After);
}

QString Tmylib::delabnospace(const QString& Src, const QString& Before, const QString& After) const {
    return vd::delabnospace(Src, Before, After);
}

QString Tmylib::getcnpy(const QString& CnString) const {
    return vd::getcnpy(CnString);
}

char Tmylib::mychar(const QByteArray& zzchar) const {
    return vd::mychar(zzchar);
}

// Overloads chosen by argument type, each reaching the vd overload of the same type.
QByteArray Tmylib::Dis(const QByteArray& ss, const QByteArray& StrInd) const {
    return vd::Dis(ss, StrInd);
}

QString Tmylib::Dis(const QString& ss, const QString& StrInd) const {
    return vd::Dis(ss, StrInd);
}

// An empty optional is passed on as it is, and the caller must check it.
std::optional<QString> Tmylib::UpperCaseMoney(double Money) const {
    return vd::UpperCaseMoney(Money);
}

} // namespace vd
