// Reads arbitrary bytes as each kind of stored record. Reading must either give a record or
// throw FormatError; a record that was read must write and read back to the same record.
#include "core/inspection.h"
#include "core/json_writer.h"
#include "core/signature.h"
#include "core/template.h"
#include "core/vessel.h"

#include <cstdint>
#include <cstdlib>

namespace {
template<typename Record> void roundTrip(const boost::json::object &object)
{
    Record record;
    try {
        record = Record::fromJson(object);
    } catch (const FormatError &) {
        return;
    }
    const QByteArray written = writeJsonCompact(record.toJson());
    const Record again = Record::fromJson(parseJsonObject(written));
    if (!(again == record) || writeJsonCompact(again.toJson()) != written)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    boost::json::value value;
    try {
        value = parseJson(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const FormatError &) {
        return 0;
    }
    if (value.is_object()) {
        roundTrip<Template>(value.get_object());
        roundTrip<Inspection>(value.get_object());
        roundTrip<Vessel>(value.get_object());
        roundTrip<Signature>(value.get_object());
    } else if (value.is_array()) {
        for (const auto &element : value.get_array()) {
            if (element.is_object())
                roundTrip<Vessel>(element.get_object());
        }
    }
    return 0;
}
