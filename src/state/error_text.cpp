/*
 * Rethrows the held exception to sort it by type, the specific errors before std::exception; a
 * null pointer gives an empty text, not a message.
 */
#include "state/error_text.h"

#include "core/format_error.h"
#include "store/store_error.h"

QString errorText(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const StoreError &e) {
        return e.message();
    } catch (const FormatError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
