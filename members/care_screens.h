#pragma once

class QWidget;

namespace vd {

struct ScreenContext;

// Makers of the member care screens: the birthday list and the referral report.
QWidget* makeBirthdayScreen(QWidget* parent, const ScreenContext& context);
QWidget* makeReferralReportScreen(QWidget* parent, const ScreenContext& context);

} // namespace vd
