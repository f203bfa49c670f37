// Lengths the platform accepts for free-text fields, shared by the pages (a
// counter at the field) and the simulator (the refusal past them).

/** A reason recorded with a write (voiding a code, disposing of a risk event, lifting a suppression). */
export const REASON_MAX_CHARS = 500;
/** A batch's name. */
export const BATCH_LABEL_MAX_CHARS = 200;
/** A batch's note. */
export const BATCH_NOTE_MAX_CHARS = 1000;
