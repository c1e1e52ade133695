/*
 * Pins only the numeric category of the C library locale.
 */
#include "platform/Locale.h"

#include <clocale>

namespace plat {

void PinNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace plat
