#include "jobs/pipeline/SharedPrinter.h"

#include "core/base/Guarded.h"

namespace dotwren {

namespace {

using PrinterSlot = Guarded<std::shared_ptr<PrinterConnection>>;

PrinterSlot& printerSlot()
{
    static PrinterSlot* const slot = new PrinterSlot;
    return *slot;
}

bool fits(const PrinterConnection& printer, const Options& opts)
{
    return printer.profile().rawValue() == opts.profile.rawValue() && printer.names() == opts.names;
}

} // namespace

std::shared_ptr<PrinterConnection> sharedPrinter(const Options& opts)
{
    // The old connection goes after the lock is released: releasing a transport waits for its thread.
    std::shared_ptr<PrinterConnection> replaced;
    return printerSlot().with([&](std::shared_ptr<PrinterConnection>& printer) {
        if (printer && fits(*printer, opts))
            return printer;
        replaced = std::move(printer);
        printer = std::make_shared<PrinterConnection>(opts.profile, opts.names);
        return printer;
    });
}

} // namespace dotwren
