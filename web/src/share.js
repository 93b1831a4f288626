// The share link: the program's text as the fragment "#src=" and its bytes in base64url,
// without padding.

// The text's UTF-8 bytes in base64url.
export function encodesource(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (let k = 0; k < bytes.length; k += 0x8000) binary += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The text of a base64url fragment; null when it is not base64url of UTF-8 text.
export function decodesource(code) {
  if (!/^[A-Za-z0-9_-]*$/.test(code)) return null;
  try {
    const binary = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

// The program a location's fragment carries, or null.
export function sourceoflocation(location) {
  const match = /^#src=(.*)$/.exec(location.hash);
  return match ? decodesource(match[1]) : null;
}

// The page's address with the program in its fragment.
export function sharelink(location, text) {
  return location.href.replace(/#.*$/, '') + '#src=' + encodesource(text);
}
