// The rows of joints and drives: one solver visit of a prepared record, and what a report reads of it.
#pragma once
#include "physics/dynamics/solver_records.h"

namespace zt::physics {

class Simulation;

void SolveJointRecord(const Simulation& sim, ConstraintJacobian& record);
void SolveDriveRecord(const Simulation& sim, ConstraintJacobian& record);
// The linear and angular multipliers along their axes.
[[nodiscard]] Vector3 ConstraintForce(const ConstraintJacobian& record);
[[nodiscard]] Vector3 ConstraintTorque(const ConstraintJacobian& record);

}  // namespace zt::physics
