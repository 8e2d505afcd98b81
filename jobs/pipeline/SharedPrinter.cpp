#include "jobs/pipeline/SharedPrinter.h"

#include <mutex>

namespace dotwren {

namespace {

struct PrinterSlot {
    std::mutex lock;
    std::shared_ptr<PrinterConnection> printer;
};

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
    PrinterSlot& slot = printerSlot();
    std::shared_ptr<PrinterConnection> replaced;
    std::lock_guard guard(slot.lock);
    if (slot.printer && fits(*slot.printer, opts))
        return slot.printer;
    // The old connection goes after the lock is released: releasing a transport waits for its thread.
    replaced = std::move(slot.printer);
    slot.printer = std::make_shared<PrinterConnection>(opts.profile, opts.names);
    return slot.printer;
}

} // namespace dotwren
