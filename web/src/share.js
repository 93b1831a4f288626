// Share links: after "#", key=value pairs joined by "&": `src`, the program's UTF-8 bytes in
// base64url without padding, and `name`, the file's name (percent-encoded); keys the page does
// not know are passed over, so that a link of a later page still opens its program. A link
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
// read, else {text, name} (name null when the link gives none, as the first links did).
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
  return { text, name };
}

// The page's address with a program and its name in the fragment.
export function sharelink(location, text, name) {
  return `${location.href.replace(/#.*$/, '')}#src=${encodesource(text)}&name=${encodeURIComponent(name)}`;
}
