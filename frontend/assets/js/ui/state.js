// The page state shared by the login flow and every tab. Nothing here is
// cleared at logout; a new login overwrites the login entries.
export const pageState = {
  semesterId: '',
  semesterName: '',
  schoolId: '',
  schoolName: '',
  userName: '',
  level: '',
  muridList: [],
  guruCache: [],
  kelasList: [],
  pembelajaranList: [],
};
