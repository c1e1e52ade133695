// Feeds arbitrary bytes to the product-data parser. A refused file names a line of the file;
// an accepted one keeps every table within the lengths its lookups address, and installing it
// and clearing it again leaves lookups that stay inside their tables.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/ConverterSpeeds.h"
#include "model/Gearbox.h"
#include "model/ProductData.h"
#include "model/ProductTable.h"
#include "model/SpeedConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    ProductDataError error;
    auto parsed = ParseProductData(text, QStringLiteral("fuzz.txt"), error);
    if (!parsed) {
        const qsizetype lines = QString::fromUtf8(text).count(QLatin1Char('\n')) + 1;
        if (error.line < 1 || error.line > lines || error.field.isEmpty()) std::abort();
        return 0;
    }
    const size_t limits[3] = {105, 197, 20};
    for (size_t k = 0; k < 3; ++k)
        if (parsed->gearbox[k].size() > limits[k] || parsed->gearboxDesignations[k].size() != parsed->gearbox[k].size())
            std::abort();
    InstallProductData(std::move(*parsed));
    (void)FindProductRow({u'A', u'3', u'0', u'E', true, 318000123});
    for (int kind = 1; kind <= 3; ++kind)
        for (int i = 0; i < 300; ++i)
            if (const GearboxTypeRow* row = GearboxTypeRowAt(kind, i); row && !row->designation) std::abort();
    (void)ConverterDrivesSpeed(150, true, u'E');
    SpeedBasis basis;
    for (char16_t type : {u'A', u'B', u'C', u'G', u'Q'}) {
        basis.type = type;
        for (int code = 0; code < 16; ++code) (void)SpeedStepText(code, basis);
    }
    ClearProductData();
    return 0;
}
