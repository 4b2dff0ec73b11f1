#pragma once

class QCoreApplication;

// Makes the user interface Japanese. Call once, after the application object
// and before any widget exists: the system's font names map to the IPA
// fonts, the default locale is Japanese (calendar, numbers) and Qt's own
// buttons and dialogs load their Japanese translation.
namespace UiSetup {

void setUpJapaneseUi(QCoreApplication &app);

// The fonts the windows ask for by name.
inline constexpr const char16_t *kProportionalFont = u"ＭＳ Ｐゴシック";
inline constexpr const char16_t *kFixedFont = u"ＭＳ ゴシック";

} // namespace UiSetup
