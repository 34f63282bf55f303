// What the game services use of the zone streaming library's archive mounts; the assets library
// installs the implementation.
#pragma once
#include "foundation/core/service.h"

class iArchiveServices {
public:
    virtual ~iArchiveServices() = default;
    // SOV_usingbigvfs: the game data is read from BIG archives.
    [[nodiscard]] virtual bool UsingBigVfs() const = 0;
    // SOV_addbigfile: mounts one archive into "bf:"; its handle, or -1 when it was not mounted.
    virtual int AddBigFile(const char* name, bool flag) = 0;
};

namespace KRELL {
// The archives the game services mount, in mount order: five data archives, the music archive and the
// three movie archives. The archive device's table must hold all of them.
inline constexpr const char* s_DataBIGFileName[5] = {"data.big", "data2.big", "data3.big", "data4.big", "data5.big"};
inline constexpr const char s_MusicBIGFileName[] = "music.big";
inline constexpr const char* s_MoviesBIGFileName[3] = {"movies.big", "movies2.big", "movies3.big"};
inline constexpr int kArchiveMountCount = 9;
}  // namespace KRELL
