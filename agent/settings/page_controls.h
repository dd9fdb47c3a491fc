// Controls every settings page has.
#pragma once

// The maker's logo, a bitmap button named after its caption "NORVEL".
inline constexpr int IDC_PAGE_LOGO = 300;
