#pragma once
// Numbers in files, telegram texts and printf-style formatting always use the C locale's
// decimal point, whatever the desktop's language. QCoreApplication's constructor applies the
// environment's locale to the C library, so this must run after the application object exists
// (main() and every GUI test fixture call it).

namespace plat {

// Sets LC_NUMERIC to "C"; the other categories stay as the environment set them.
void PinNumericLocale();

}  // namespace plat
