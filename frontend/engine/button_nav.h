// Button-navigation graphs: per package, by button and direction, the buttons the highlight may move to.
// Loaded "BNAV" files and screens register navigation objects with the manager; the engine asks the one
// that matches a package's file name before it falls back to the package's own button map.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/image/byte_order.h"
#include "framework/services/asset_handler.h"

namespace ButtonNavDirection {
enum Enum : std::int32_t { Left = 0, Right = 1, Up = 2, Down = 3 };
}

class IButtonNav {
public:
    virtual ~IButtonNav() = default;
    [[nodiscard]] virtual bool MatchesFilename(std::uint32_t hash) const = 0;
    // Writes at most capacity target name hashes, in order of preference; returns how many.
    virtual std::uint32_t FindNav(std::uint32_t button, ButtonNavDirection::Enum direction, std::uint32_t* out,
                                  std::uint32_t capacity) const = 0;
};

// The file's records, big-endian.
struct BnavHeader {
    Image::BeU32 Magic;    // 0x00
    Image::BeU32 Version;  // 0x04
};
static_assert(sizeof(BnavHeader) == 8);

struct BnavNodeHead {
    Image::BeU32 Key;    // 0x00: the button's name hash
    Image::BeU32 Count;  // 0x04: links that follow
};
static_assert(sizeof(BnavNodeHead) == 8);

struct BnavLink {
    Image::BeI32 Direction;  // 0x00
    Image::BeU32 Target;     // 0x04
};
static_assert(sizeof(BnavLink) == 8);

inline constexpr std::uint32_t kBnavMagic = 0x56414E42u;
inline constexpr std::uint32_t kBnavVersion = 2;
inline constexpr std::uint32_t kBnavNoChild = 0xFFFFFFFFu;

class ButtonNavManager {
public:
    static constexpr std::int32_t kMaxNavs = 32;

    // One loaded file. The file stays as it came: children are followed by their offsets, each checked when
    // the file is accepted, so a lookup never leaves the file.
    class ButtonNav : public IButtonNav {
    public:
        void Init(const char* name, const void* data, std::size_t size);
        void Deinit();
        [[nodiscard]] bool MatchesFilename(std::uint32_t hash) const override { return m_FilenameHash == hash; }
        std::uint32_t FindNav(std::uint32_t button, ButtonNavDirection::Enum direction, std::uint32_t* out,
                              std::uint32_t capacity) const override;
        [[nodiscard]] bool IsAccepted() const { return m_pRootNode != nullptr; }

        std::uint32_t m_FilenameHash = 0;
        const std::uint8_t* m_pData = nullptr;
        const std::uint8_t* m_pRootNode = nullptr;
        std::size_t m_Size = 0;

    private:
        [[nodiscard]] bool Validate() const;
        // The node at offset, or null when its header, links or child fields leave the file.
        [[nodiscard]] const BnavNodeHead* NodeAt(std::uint32_t offset) const;
        [[nodiscard]] std::uint32_t Child(const BnavNodeHead* node, int which) const;
    };

    [[nodiscard]] static ButtonNavManager& Get();

    // The text after the last '\' up to and including the first '.' after it, hashed.
    [[nodiscard]] static std::uint32_t GetFilenameHash(const char* path);
    [[nodiscard]] IButtonNav* FindButtonNav(std::uint32_t hash) const;
    bool AddButtonNav(IButtonNav* nav);
    bool RemoveButtonNav(IButtonNav* nav);
    void OnLoad(const std::uint8_t* data, std::size_t size, const char* name);
    void OnUnload(const std::uint8_t* data);
    void Reset();  // nothing registered, every slot free

    std::int32_t m_ButtonNavCount = 0;
    IButtonNav* m_ButtonNavs[kMaxNavs] = {};
    ButtonNav m_ButtonNavPool[kMaxNavs];
};

class ButtonNavAssetHandler : public cVoskAssetHandler {
public:
    static void Register(iVoskAssetHandlerRegistry& registry);
    static void Unregister(iVoskAssetHandlerRegistry& registry);

    bool IsType(void*, std::uint32_t, cVoskFileIdentifier*) override { return true; }
    bool Init(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
    bool DeInit(void* data, std::uint32_t size, cVoskFileIdentifier* id) override;
};
