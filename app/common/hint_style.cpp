// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/common/hint_style.h"

namespace app {

namespace {
constexpr int kHintWakeUpDelayMs = 500;
}

int HintStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) {
        return kHintWakeUpDelayMs;
    }
    if (hint == QStyle::SH_MessageBox_CenterButtons) {
        return 1;  // the "OK" of a message box sits centred under icon and text
    }
    if (hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons) {
        return 0;  // the message boxes' "OK" is a plain button
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace app
