// The text of a failure as it appears in log lines and messages: the message
// of an Error, anything else as text.
export function errorText(err) {
  if (err instanceof Error) return err.message;
  return String(err);
}
