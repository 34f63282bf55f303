// Recorded inputs: any bytes as a loaded recording, played into a stream of a header, a vector and a flag.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/minigames/tracker/variable_tracker.h"
#include "platform/os/os_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const Host::ReportCapture quiet;                    // refusals are expected
    std::vector<std::uint8_t> file(data, data + size);  // exactly the input's bytes, so an overrun is seen
    static cVariableTracker tracker;
    tracker.Create();
    cVoskFileIdentifier id;
    id.mpFileName = "Data\\MiniGames\\Fuzz_Player0.vts";
    id.mNameHash = cVoskFileIdentifier::NameHashOf(id.mpFileName);
    tracker.Assets().Init(file.data(), static_cast<std::uint32_t>(file.size()), &id);

    std::uint32_t wealth = 0;
    std::uint16_t lane = 0;
    float stick[4] = {};
    std::uint8_t jump = 0;
    const char* stream = "Player0";
    tracker.AddHeaderVariable(&wealth, sizeof wealth, "wealth", stream, 4);
    tracker.AddHeaderVariable(&lane, sizeof lane, "lane", stream, 2);
    tracker.SetIsRecordedVariable(stick, sizeof stick, "stick", stream, 4);
    tracker.SetIsRecordedVariable(&jump, sizeof jump, "jump", stream, 1);
    tracker.CopyDataToHeaderVariables(stream, "Fuzz_Player0");
    tracker.SetPlaybackFile(stream, "Fuzz_Player0");
    tracker.StartPlaybackRecord(stream);
    for (int frame = 0; frame < 4096; ++frame) {
        tracker.UpdatePlaybackVariables();
        if (tracker.FindStream(stream)->CurrentUpdateRecord() >= tracker.FindStream(stream)->NumUpdatesRecorded()) {
            break;
        }
    }
    tracker.UpdatePlaybackVariables();  // past the end the values hold
    tracker.StopPlaybackRecord(stream);
    tracker.FreeStream(stream);
    return 0;
}
