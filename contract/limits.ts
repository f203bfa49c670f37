// Lengths the platform accepts for free-text fields, shared by the pages (a
// counter at the field) and the simulator (the refusal past them).

/** A reason recorded with a write (voiding a code, disposing of a risk event, lifting a suppression). */
export const REASON_MAX_CHARS = 500;
/** A batch's name. */
export const BATCH_LABEL_MAX_CHARS = 200;
/** A batch's note. */
export const BATCH_NOTE_MAX_CHARS = 1000;
/** A product's title. */
export const PRODUCT_TITLE_MAX_CHARS = 200;
/** The product, SKU or package a batch stands for. */
export const BATCH_REF_MAX_CHARS = 200;
/** A segment's name. */
export const SEGMENT_NAME_MAX_CHARS = 200;
/** A segment's note. */
export const SEGMENT_NOTE_MAX_CHARS = 200;
/** A link printed behind a code (a direct-link target). */
export const LINK_MAX_CHARS = 2000;
/** A code's token or covert mark typed into a field. */
export const CODE_FIELD_MAX_CHARS = 100;
/** The channel or region a channel authorisation names. */
export const AUTHORIZE_FIELD_MAX_CHARS = 100;
/** An e-mail address put on the suppression list. */
export const EMAIL_MAX_CHARS = 254;
/** A phone number put on the suppression list. */
export const PHONE_MAX_CHARS = 40;
