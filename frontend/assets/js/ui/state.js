// The session of the last login, which every tab reads (the semester above
// all). Nothing here is cleared at logout; a new login overwrites it. Lists
// belong to the tab that loads them; the teacher list, which the class pages
// share, lives in teachers.js.
export const pageState = {
  semesterId: '',
  semesterName: '',
  schoolId: '',
  schoolName: '',
  userName: '',
  level: '',
};
