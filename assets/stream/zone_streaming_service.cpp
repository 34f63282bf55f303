// The start-up sequence reaches the streaming start through this slot.
#include "assets/stream/error_handler.h"
#include "assets/stream/sov_init.h"
#include "assets/stream/zone_streaming_services.h"

namespace sov_zone_streaming_service {

// Forwards the start-up calls to the SOV_ functions, turning the plain integers for location and
// disc type into their enums. The constructor installs the object as the service.
class ZoneStreamingService final : public iZoneStreamingServices {
public:
    ZoneStreamingService() { Service<iZoneStreamingServices>::Install(this); }
    [[nodiscard]] int GetBigVfsSize() const override { return SOV_getbigvfssize(); }
    void Init(const char* root, std::uint32_t flags, std::int32_t location, std::int32_t discType,
              void* bigVfsBuffer) override {
        SOV_init(root, flags, static_cast<Location>(location), static_cast<DiscType>(discType), bigVfsBuffer);
    }
    void StartErrorHandler() override { SOV_geterrorhandler()->Init(); }
};

// Constructing this global is what registers the service, so it is reachable only once this file's
// globals are initialised.
const ZoneStreamingService gZoneStreamingService;

}  // namespace sov_zone_streaming_service
