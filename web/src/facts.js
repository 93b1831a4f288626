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
  facts.standingOf = new Map(f.standings.map((s) => [`${s.scope}:${s.key}`, s.words]));
}

// A register's name as the page shows it: its number, and its role when it has one ("r29 sp").
export function registername(r) {
  const role = facts.roles.get(r);
  return role ? `${facts.registerNumbers[r]} ${role}` : facts.registerNumbers[r];
}

// The words of an outcome of the binding's table, as the studio says it: the one of that
// scope ('core', 'run' or 'live'), else the live one of that name; {other} is the other core.
// The binding gives each state's words already; the page looks up only the standings of its
// own (running, nothing loaded).
export function standingwords(scope, key, core = 0) {
  const words = facts.standingOf.get(`${scope}:${key}`) ?? facts.standingOf.get(`live:${key}`);
  return words === undefined ? key : words.replace('{other}', String(1 - core));
}
