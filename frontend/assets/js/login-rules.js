// Rules of the login form that need neither the DOM nor the backend.

// Options of the school pick list, in the order received; the first is chosen.
export function schoolOptions(schools) {
  if (!schools || schools.length === 0) return [{ value: '', text: '(Tidak ada sekolah)', selected: true }];
  return schools.map((s, i) => ({ value: s.id, text: s.nama, selected: i === 0 }));
}

// Options of the semester pick list: the active semester is chosen, or the
// first one when the active semester is not among them.
export function semesterOptions(semesters, activeId) {
  if (!semesters || semesters.length === 0) return [{ value: '', text: '(Tidak ada semester)', selected: true }];
  const active = semesters.findIndex((s) => s.id === activeId);
  const chosen = active >= 0 ? active : 0;
  return semesters.map((s, i) => ({ value: s.id, text: s.nama, selected: i === chosen }));
}

// The page's own check after the backend accepted a login: only the level
// "admin" (any letter case) may enter.
export function isAdminLevel(level) {
  return Boolean(level) && level.trim().toLowerCase() === 'admin';
}

// The page-state entries a successful login answer sets.
export function loginSession(answer, form) {
  return {
    semesterId: form.semesterId,
    semesterName: form.semesterName,
    schoolId: form.schoolId,
    schoolName: form.schoolName,
    userName: (answer && answer.user) || form.userId,
    level: String((answer && answer.level) || '').trim(),
  };
}

export function levelBadgeText(level) {
  return level || 'Administrator';
}

export function refusedLoginMessage(answer) {
  return (answer && answer.message) || 'Nama pengguna atau kata sandi tidak sesuai!';
}
