// The machine's and the languages' facts, as the binding gives them from the toolchain's
// tables (facts()), read once at start; everything the page shows of the machine comes from
// here, none of it is written in the page's own code.
export const facts = {};

// Keeps the binding's facts and what the page derives from them.
export function setfacts(f) {
  Object.assign(facts, f);
  facts.lastAddress = f.memorySize - 1;
  facts.roles = new Map(f.aliases.map((a) => [a.number, a.name]));
  facts.registerNumber = new Map(f.aliases.map((a) => [a.name, a.number]));
  facts.standingOf = new Map(f.standings.map((s) => [s.key, s]));
}

// A register's name as the page shows it: its number, and its role when it has one ("r29 sp").
export function registername(r) {
  const role = facts.roles.get(r);
  return role ? `${facts.registerNumbers[r]} ${role}` : facts.registerNumbers[r];
}

// The words of a standing, for the run or for a core (whose words may name the other core).
export function standingwords(key, scope, core = 0) {
  const row = facts.standingOf.get(key);
  if (!row) return key;
  return scope === 'run' ? row.run : row.core.replace('{other}', String(1 - core));
}
