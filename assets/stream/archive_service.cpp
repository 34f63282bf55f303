// The game services mount the archives through this slot.
#include "assets/stream/sov_init.h"
#include "framework/services/archive_services.h"

namespace sov_archive_service {

class ArchiveService final : public iArchiveServices {
public:
    ArchiveService() { Service<iArchiveServices>::Install(this); }
    [[nodiscard]] bool UsingBigVfs() const override { return SOV_usingbigvfs(); }
    int AddBigFile(const char* name, bool flag) override { return SOV_addbigfile(name, flag); }
};

const ArchiveService gArchiveService;

}  // namespace sov_archive_service
