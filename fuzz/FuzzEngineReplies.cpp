// Every engine reply through the client's reply handling: parse once, decode into each record, then
// mask and dump the value as the log line does.
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "tarvo/model/ModelCard.h"
#include "tarvo/model/ModelOrder.h"
#include "tarvo/model/ModelPayment.h"
#include "tarvo/model/ModelPaymentFields.h"
#include "tarvo/model/ModelQuotaPlan.h"
#include "tarvo/platform/foundation/JsonDecoder.h"
#include "tarvo/platform/foundation/Log.h"
#include "tarvo/service/ServiceReply.h"

namespace {

template <class Record>
void decodeAs(const tarvo::service::ParsedReply& parsed) {
    if (!parsed.json) return;
    tarvo::fuzz::expectingOnly([&] { tarvo::foundation::decodeJsonValue<Record>(*parsed.json); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto quiet = tarvo::foundation::setLogSink([](const std::string&) {});
    (void)quiet;
    tarvo::fuzz::expectingOnly([&] {
        auto parsed = tarvo::service::parseReply(std::optional(tarvo::fuzz::bytes(data, size)));
        decodeAs<tarvo::ModelOrder>(parsed);
        decodeAs<tarvo::ModelQuotaPlan>(parsed);
        decodeAs<tarvo::ModelPaymentFields>(parsed);
        decodeAs<tarvo::ModelCard>(parsed);
        decodeAs<tarvo::ModelPayment>(parsed);
        tarvo::service::logReply(parsed);
    });
    return 0;
}
