// The reader of serialized collision holders that the collision asset clients use; it installs itself
// as their service when the collision library is linked whole.
#pragma once

class iCollisionArchiveReader;

namespace zt::collision {

[[nodiscard]] iCollisionArchiveReader& GetCollisionArchiveReader();

}  // namespace zt::collision
