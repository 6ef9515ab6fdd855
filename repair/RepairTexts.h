// The fixed texts of the repair run: what each count line carries after its
// count, and the message a front end shows once the run has completed.
#pragma once

inline constexpr char kCasesLine[] = " orphaned cases and charts corrected.";
inline constexpr char kProceduresLine[] = " orphaned Procedures corrected.";
inline constexpr char kClaimsLine[] = " orphaned claims corrected.";
inline constexpr char kInsuranceLine[] = " orphaned Insurance codes corrected.";
inline constexpr char kProvidersLine[] = " orphaned Provider codes corrected.";

inline constexpr char kProcessCompleted[] = "Process Completed.";

// Said after the reason when the copy of the practice made before a run's
// first step (PracticeCopy.h) cannot be made.
inline constexpr char kNoCopyNoRepair[] = "The repair did not begin; nothing was changed.";

// What a front end shows before the copy's path once the copy is made and verified.
inline constexpr char kPracticeCopiedLine[] = "Copy of the practice made and verified: ";
