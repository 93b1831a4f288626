// Share links: after "#", key=value pairs joined by "&": `src`, the program's UTF-8 bytes in
// base64url without padding, `name`, the file's name, and `schedule` (`random` with its
// `seed`, or a replay schedule `replay:0:12,1:3`), each percent-encoded; keys the page does not
// know are passed over, so that a link of a later page still opens its program. A link
// longer than browsers open is refused when it is made.
export const linkmax = 64 * 1024;  // characters of a link browsers are sure to open

// The text's UTF-8 bytes in base64url.
export function encodesource(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (let k = 0; k < bytes.length; k += 0x8000) binary += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The text of base64url without padding; null when it is not base64url of UTF-8 text.
export function decodesource(code) {
  if (!/^[A-Za-z0-9_-]*$/.test(code) || code.length % 4 === 1) return null;
  try {
    const binary = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

// What a fragment carries: null when it is no share link (empty), {error} when it cannot be
// read, else {text, name, schedule, seed} (each null when the link gives none, as the first
// links did; the schedule's text as the link gives it, for the binding to read).
export function readlink(hash) {
  const fragment = hash.replace(/^#/, '');
  if (fragment === '') return null;
  const fields = new Map();
  for (const part of fragment.split('&')) {
    const eq = part.indexOf('=');
    if (eq <= 0) return { error: `"${part.slice(0, 40)}" is no key=value pair` };
    const key = part.slice(0, eq);
    if (fields.has(key)) return { error: `the key ${key} stands twice` };
    fields.set(key, part.slice(eq + 1));
  }
  if (!fields.has('src')) return { error: 'it holds no program (no src=)' };
  const text = decodesource(fields.get('src'));
  if (text === null) return { error: 'its program (src=) is not base64url of UTF-8 text: perhaps the link was cut short' };
  let name = null;
  if (fields.has('name')) {
    try {
      name = decodeURIComponent(fields.get('name'));
    } catch {
      return { error: 'its name (name=) is not percent-encoded UTF-8' };
    }
    if (!/^[^/\\\n]{1,200}$/.test(name)) return { error: 'its name (name=) is no file name' };
  }
  const decoded = (key) => {
    if (!fields.has(key)) return null;
    try {
      return decodeURIComponent(fields.get(key));
    } catch {
      return undefined;
    }
  };
  const schedule = decoded('schedule');
  const seed = decoded('seed');
  if (schedule === undefined || seed === undefined) return { error: 'its schedule (schedule=, seed=) is not percent-encoded UTF-8' };
  if (seed !== null && !/^\d{1,20}$/.test(seed)) return { error: 'its seed (seed=) is no whole number' };
  return { text, name, schedule, seed };
}

// The page's address with a program, its name and, unless it is the alternate one, the run's
// schedule ({text, seed}) in the fragment.
export function sharelink(location, text, name, schedule) {
  const link = `${location.href.replace(/#.*$/, '')}#src=${encodesource(text)}&name=${encodeURIComponent(name)}`;
  if (!schedule || schedule.text === 'alternate') return link;
  const seed = schedule.text === 'random' ? `&seed=${encodeURIComponent(schedule.seed)}` : '';
  return `${link}&schedule=${encodeURIComponent(schedule.text)}${seed}`;
}
