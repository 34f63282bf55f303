// The broad phase: dirty parts refresh their boxes (a moving part's padded and kept while it stays
// inside), assemblies move in the grid, and overlapping parts of assemblies that may collide are paired.
#include "physics/dynamics/collision_flag_filter.h"
#include "physics/dynamics/pair_handler.h"
#include "physics/dynamics/ztp_world.h"
#include "platform/os/os_report.h"

using zt::collision::AABBox;
using zt::physics::Part;
using zt::physics::Vector3;

namespace {

// Shared faces count as inside, so a box encloses itself.
bool Encloses(const AABBox& outer, const AABBox& inner) {
    return outer.m_min.x <= inner.m_min.x && outer.m_min.y <= inner.m_min.y && outer.m_min.z <= inner.m_min.z &&
           inner.m_max.x <= outer.m_max.x && inner.m_max.y <= outer.m_max.y && inner.m_max.z <= outer.m_max.z;
}

AABBox Grown(const AABBox& box, float by) {
    const Vector3 d(by, by, by);
    return AABBox(box.m_min - d, box.m_max + d);
}

}  // namespace

// True means that the stored box was replaced or went away, and RecomputeBBoxesForDirtyParts then
// drops the part's pairs so that they are built anew; false lets the old box stand. A part whose
// volume yields no box reports a change just once, on the call that clears its bit.
bool ZTPWorld::ComputeBBoxForPart(const Part& part, std::uint32_t partIndex) {
    const zt::physics::Matrix44Affine tm = zt::physics::PartWorldMatrix(part);
    AABBox box;
    if (part.m_volume->vTable->getBBox(*part.m_volume, &tm, 0, box) == 0) {
        if (m_hasBBox[partIndex] != 0) {
            m_hasBBox.Clear(partIndex);
            return true;
        }
        return false;
    }
    // A static part's box is stored without padding and counts as changed even when it equals the
    // old one, so marking a static part dirty costs a rebuild of its pairs.
    if (m_isStatic[partIndex] != 0) {
        m_partBBox[partIndex] = box;
        m_hasBBox.Set(partIndex);
        return true;
    }
    // Two margins keep the box in use for a while. With a padding of 0.1 and a persistence padding
    // of 0.5, a box ending at x = 1.0 is stored as ending at 1.6. A move of 0.4 gives a padded end
    // of 1.5, still inside, so nothing changes; a move of 0.6 gives 1.7 and the box is replaced.
    const AABBox padded = Grown(box, m_contactGenerator->m_paddingCalculator.ComputePaddingForPart(part));
    if (m_hasBBox[partIndex] != 0 && Encloses(m_partBBox[partIndex], padded)) {
        return false;
    }
    m_partBBox[partIndex] = Grown(padded, m_persistencePadding);
    m_hasBBox.Set(partIndex);
    return true;
}

// Joins the boxes of those parts that have one and records in m_assemblyHasBBox whether there was
// any. When it returns false, out has not been written.
bool ZTPWorld::ComputeBBoxForAssembly(std::uint32_t assemblyIndex, AABBox& out) {
    const zt::physics::Assembly& assembly = *m_assembly[assemblyIndex];
    bool any = false;
    for (std::uint32_t i = 0; i < assembly.GetNumParts(); ++i) {
        const std::uint32_t p = assembly.Part(i)->m_worldIndex;
        if (m_hasBBox[p] == 0) {
            continue;
        }
        const AABBox& box = m_partBBox[p];
        out = any ? AABBox(zt::math::fpu::Min(out.m_min, box.m_min), zt::math::fpu::Max(out.m_max, box.m_max)) : box;
        any = true;
    }
    if (any) {
        m_assemblyHasBBox.Set(assemblyIndex);
    } else {
        m_assemblyHasBBox.Clear(assemblyIndex);
    }
    return any;
}

void ZTPWorld::ComputeBBoxForAssemblyAndUpdateInOctree(std::uint32_t a) {
    // m_assemblyHasBBox doubles as the record of grid membership, so it is read before
    // ComputeBBoxForAssembly overwrites it.
    const bool inGrid = m_assemblyHasBBox[a] != 0;
    AABBox box;
    if (!ComputeBBoxForAssembly(a, box)) {
        if (inGrid) {
            m_spatialMap->RemovedEntryFromCell(a);
        }
        return;
    }
    // Stored even when the cell stays the same, because the overlap tests read this box and not
    // the cell.
    m_spatialMap->m_bboxes[a] = box;
    const std::uint32_t cell = m_spatialMap->GetCellIndex(box);
    if (!inGrid) {
        m_spatialMap->AddEntryToCell(a, cell);
    } else if (cell != m_spatialMap->m_entries[a].GetCellIndex()) {
        m_spatialMap->RemovedEntryFromCell(a);
        m_spatialMap->AddEntryToCell(a, cell);
    }
}

std::uint32_t ZTPWorld::BuildAssemblyOverlaps(std::uint32_t a, const AABBox& bbox) {
    std::uint32_t linked = 0;
    const auto link = [&](std::uint32_t f, std::uint32_t g) {
        if (!m_partBBox[f].Overlaps(m_partBBox[g])) {
            return;
        }
        if (m_overlapPairs->LinkParts(f, g, zt::physics::Pair::kNewPair) != zt::physics::PairSet::kNone) {
            ++linked;
            return;
        }
        if (!m_pairDropReported) {
            m_pairDropReported = true;
            OSReport(
                "physics: all %u overlap pairs are in use; parts %u and %u go unpaired (further drops are "
                "not reported)\n",
                m_maxPair, f, g);
        }
        // The pool is full. A body's pair with the static world (the floor under it) takes the room of a pair
        // of two moving bodies; whatever goes unpaired is paired again from scratch next step, so that a pair
        // lost now is not lost for as long as the boxes stay put.
        const bool fStatic = m_isStatic[f] != 0;
        if (fStatic != (m_isStatic[g] != 0) && FreeMovingPair(fStatic ? g : f) &&
            m_overlapPairs->LinkParts(f, g, zt::physics::Pair::kNewPair) != zt::physics::PairSet::kNone) {
            ++linked;
            return;
        }
        MarkPairLost(f, g);
    };
    const zt::physics::Assembly& assembly = *m_assembly[a];
    const auto consider = [&](std::uint32_t o) {
        if (!m_spatialMap->m_bboxes[o].Overlaps(bbox)) {
            return;
        }
        // Two dirty assemblies meet from both sides, and the lower index keeps the work. With 3
        // and 7 both dirty, the call for 7 skips 3 and the call for 3 takes 7.
        if (o < a && m_assemblyDirty[o] != 0) {
            return;  // handled from o's side
        }
        if (!zt::physics::ZTPCollisionFlagFilter::isCollisionEnabled(assembly, *m_assembly[o])) {
            return;
        }
        if (o == a) {
            const zt::BitTable* const culling = assembly.GetCullingTable();
            // Within one assembly j stays below i, so a couple is tried once and no part is tried
            // against itself.
            for (std::uint32_t i = 1; i < assembly.GetNumParts(); ++i) {
                for (std::uint32_t j = 0; j < i; ++j) {
                    const std::uint32_t f = assembly.Part(i)->m_worldIndex;
                    const std::uint32_t g = assembly.Part(j)->m_worldIndex;
                    // One of the two must be dirty: two clean parts were not unlinked in this
                    // refresh, so a pair they already have still stands and must not be linked
                    // twice.
                    if (m_hasBBox[f] == 0 || (m_dirty[f] == 0 && m_dirty[g] == 0) ||
                        (culling != nullptr && culling->GetBit(i, j) != 0) || m_hasBBox[g] == 0) {
                        continue;
                    }
                    link(f, g);
                }
            }
            return;
        }
        const zt::physics::Assembly& other = *m_assembly[o];
        for (std::uint32_t i = 0; i < assembly.GetNumParts(); ++i) {
            for (std::uint32_t j = 0; j < other.GetNumParts(); ++j) {
                const std::uint32_t f = assembly.Part(i)->m_worldIndex;
                const std::uint32_t g = other.Part(j)->m_worldIndex;
                if (m_hasBBox[f] == 0 || (m_dirty[f] == 0 && m_dirty[g] == 0) || m_hasBBox[g] == 0) {
                    continue;
                }
                link(f, g);
            }
        }
    };
    const auto walk = [&](std::uint32_t cell) {
        for (std::uint32_t e = m_spatialMap->m_cells[cell].m_entry; e != zt::collision::RegularGrid::kEnd;
             e = m_spatialMap->m_entries[e].m_next) {
            consider(e);
        }
    };
    walk(0);
    // An assembly is listed in a single cell, so one listed in the cell before can still reach
    // into this box. The scan therefore begins one cell size below the minimum corner.
    const Vector3 cellSize(m_spatialMap->m_cellSize[0], m_spatialMap->m_cellSize[1], m_spatialMap->m_cellSize[2]);
    std::int32_t x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    m_spatialMap->GetCellIndices(bbox.m_min - cellSize, x0, y0, z0);
    m_spatialMap->GetCellIndices(bbox.m_max, x1, y1, z1);
    zt::collision::RegularGrid::GridIterator it{};
    m_spatialMap->InitializeGridIterator(it, x0, x1, y0, y1, z0, z1);
    std::int32_t i = 0, j = 0, k = 0;
    while (it.Step(i, j, k)) {
        walk(m_spatialMap->CellNumber(i, j, k));
    }
    return linked;
}

void ZTPWorld::MarkPairLost(std::uint32_t f, std::uint32_t g) {
    for (const std::uint32_t p : {f, g}) {
        if (m_isStatic[p] == 0) {
            m_pairsLost.Set(p);  // a static part never moves: its moving partner's retry pairs them
        }
    }
}

// Makes room in a full pool. Links come in twos: link h belongs to pair h / 2 and its partner is h
// ^ 1, so links 10 and 11 are the two ends of pair 5. False means that no pair of two moving
// bodies was found, and nothing has changed.
bool ZTPWorld::FreeMovingPair(std::uint32_t part) {
    zt::physics::PairSet& set = *m_overlapPairs;
    constexpr std::uint32_t kNone = zt::physics::PairSet::kNone;
    const auto moving = [&](std::uint32_t pair) {
        const std::uint32_t a = set.m_links[2 * pair].partIndex;
        const std::uint32_t b = set.m_links[2 * pair + 1].partIndex;
        // The test for kNone comes first, as it keeps an unused pair from being used as an index
        // into m_isStatic.
        return a != kNone && m_isStatic[a] == 0 && m_isStatic[b] == 0;
    };
    std::uint32_t pair = kNone;
    // One of the part's own pairs with another moving body if it has one, else the last such pair of all.
    for (std::uint32_t h = set.m_linkLists[part]; h != kNone && pair == kNone; h = set.m_links[h].next) {
        pair = moving(h / 2) ? h / 2 : kNone;
    }
    for (std::uint32_t k = set.m_maxPairs; k-- > 0 && pair == kNone;) {
        pair = moving(k) ? k : kNone;
    }
    if (pair == kNone) {
        return false;
    }
    // The ends are read and marked before UnlinkPair gives the pair up; both parts are then
    // retried at the next refresh.
    MarkPairLost(set.m_links[2 * pair].partIndex, set.m_links[2 * pair + 1].partIndex);
    set.UnlinkPair(pair);
    return true;
}

void ZTPWorld::RecomputeBBoxesForDirtyParts() {
    m_assemblyDirty.ClearAll();
    // A part that missed a pair is treated as moved: its pairs are unlinked, which gives their room back,
    // and it is paired again with everything its box meets, the overflow list (the floor) first.
    m_pairsLost.ForEachSet([this](std::uint32_t p) {
        if (m_alloc[p] != 0) {
            m_dirty.Set(p);
        }
    });
    m_dirty.ForEachSet([this](std::uint32_t p) {
        // The box is computed first on purpose: with the operands swapped, || would skip the
        // refresh for a part that lost a pair. From here on a set dirty bit means that the part's
        // pairs have to be rebuilt.
        if (ComputeBBoxForPart(*m_part[p], p) || m_pairsLost[p] != 0) {
            (void)m_overlapPairs->UnlinkPart(p);
            m_assemblyDirty.Set(m_partToAssemblyIndex[p]);
        } else {
            m_dirty.Clear(p);
        }
    });
    // Cleared before the overlaps are built, so that losses recorded there last until the next
    // refresh.
    m_pairsLost.ClearAll();
}

// Must finish for the whole set before overlaps are built, because BuildAssemblyOverlaps also
// reads the boxes and cells of the other assemblies.
void ZTPWorld::RecomputeBBoxesForDirtyAssemblies() {
    m_assemblyDirty.ForEachSet([this](std::uint32_t a) { ComputeBBoxForAssemblyAndUpdateInOctree(a); });
}

void ZTPWorld::RecomputeOverlapsForDirty() {
    m_assemblyDirty.ForEachSet([this](std::uint32_t a) {
        if (m_assemblyHasBBox[a] != 0) {
            (void)BuildAssemblyOverlaps(a, m_spatialMap->m_bboxes[a]);
        }
    });
    // Cleared after the last assembly, since the dirty bits of both parts decide whether a couple
    // is tried.
    m_dirty.ClearAll();
}
