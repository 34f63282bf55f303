// Curve animation images: parsed into a client, then every curve evaluated before, inside and after its
// keys (segments, infinity rules and the weighted segments' root search), and a transform player bound to
// the first node and played, as the camera players would.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animation/anim_manager/anim_asset.h"
#include "animation/anim_manager/simple_anim_player.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The image goes in through a buffer of its own size only.
    const std::vector<std::uint8_t> image(data, data + size);
    AnimAssetClient client;
    if (!client.Parse(image.empty() ? nullptr : image.data(), image.size())) {
        return 0;
    }
    client.mpData = client.ChannelCount() != 0 ? static_cast<void*>(&client) : nullptr;
    for (std::uint32_t i = 0; i < client.ChannelCount(); ++i) {
        animCurve* const curve = client.GetCurveAt(i);
        const float start = curve->GetStartTime();
        const float end = curve->GetEndTime();
        for (const float t :
             {start - 7.5f, start, 0.5f * (start + end), 0.3f * start + 0.7f * end, end, end + 2.25f, end + 1000.0f}) {
            (void)curve->Evaluate(t);
        }
    }
    if (client.IsLoaded()) {
        cMatrix target;
        target.BuildIdentity();
        SimpleAnimPlayer player;
        if (player.AttachAnimation(&client, client.GetChannelName().c_str()) &&
            player.AddTransformAnimation(&target, SimpleAnimPlayer::OVERWRITE)) {
            long loops = 0;
            (void)player.Evaluate(0.25f, loops);
            (void)player.Evaluate(3.0f, loops);
        }
    }
    return 0;
}
