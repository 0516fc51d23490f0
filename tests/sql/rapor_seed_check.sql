-- Guards the facts of rapor_seed.sql that the test suites rely on. Run it
-- on a freshly seeded database; it raises an error at the first fact that no
-- longer holds and changes nothing (all work is rolled back).
--   psql -v ON_ERROR_STOP=1 -d DB -f tests/sql/rapor_seed_check.sql

\o /dev/null
BEGIN;

CREATE FUNCTION pg_temp.h(t text) RETURNS text
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT encode(sha512(convert_to(t, 'UTF8')), 'hex') $$;

CREATE FUNCTION pg_temp.is_admin(level text) RETURNS boolean
    LANGUAGE sql IMMUTABLE
    AS $$ SELECT lower(btrim(level, E' \t\r\n')) = 'admin' $$;

-- The login decision, step by step, for one typed user id and password.
CREATE FUNCTION pg_temp.login(uid text, pw text) RETURNS text
    LANGUAGE plpgsql AS $$
DECLARE
    gate_level text;
    r record;
    d text := pg_temp.h(pw);
BEGIN
    SELECT level INTO gate_level FROM user_login
     WHERE LOWER(TRIM(userid)) = LOWER(TRIM(uid)) OR LOWER(TRIM(email)) = LOWER(TRIM(uid)) LIMIT 1;
    IF gate_level IS NOT NULL AND NOT pg_temp.is_admin(gate_level) THEN
        RETURN 'gate';
    END IF;
    SELECT password, nama, level, is_active, COALESCE(salt, '') AS salt INTO r FROM user_login
     WHERE LOWER(TRIM(userid)) = LOWER(TRIM(uid)) OR LOWER(TRIM(email)) = LOWER(TRIM(uid)) LIMIT 1;
    IF NOT FOUND OR r.password IS NULL OR r.nama IS NULL OR r.level IS NULL OR r.is_active IS NULL THEN
        RETURN 'wrong';
    END IF;
    IF r.is_active <> 1 THEN
        RETURN 'inactive';
    END IF;
    IF NOT (r.password = pw OR r.password = d
            OR (r.salt <> '' AND r.password = pg_temp.h(d || r.salt))
            OR (r.salt <> '' AND r.password = pg_temp.h(pw || r.salt))) THEN
        RETURN 'wrong';
    END IF;
    IF NOT pg_temp.is_admin(r.level) THEN
        RETURN 'not admin';
    END IF;
    RETURN 'success';
END $$;

-- Asserts that a query's single value equals the expected text.
CREATE FUNCTION pg_temp.expect(what text, actual anyelement, expected text) RETURNS void
    LANGUAGE plpgsql AS $$
BEGIN
    IF actual::text IS DISTINCT FROM expected THEN
        RAISE EXCEPTION 'fixture fact broken: % is %, expected %', what, actual, expected;
    END IF;
END $$;

SELECT pg_temp.expect('login ' || uid || ' / ' || pw, pg_temp.login(uid, pw), hasil)
FROM (VALUES
    ('admin',         'Rahasia#2025',    'success'),
    ('ADMIN ',        'Rahasia#2025',    'success'),
    ('admin',         'rahasia#2025',    'wrong'),
    ('operator',      'Operator2025',    'success'),
    ('tatausaha',     'TataUsaha!3',     'success'),
    ('kurikulum',     'Kurikulum_4',     'success'),
    ('kepsek',        'Kepsek55',        'success'),
    ('bendahara',     'Bendahara9',      'success'),
    ('  BENDAHARA@smpn2karangsari.sch.id ', 'Bendahara9', 'success'),
    ('guru.ipa',      'GuruIpa6',        'gate'),
    ('guru.ipa',      'salah',           'gate'),
    ('administrator', 'Administrator11', 'gate'),
    ('admin.lama',    'Lama777',         'inactive'),
    ('tanpa.level',   'TanpaLevel8',     'wrong'),
    ('hurufbesar',    'HurufBesar10',    'wrong'),
    ('tanpa.garam',   'TanpaGaram12',    'wrong'),
    ('tidak.ada',     'apa saja',        'wrong')
) AS t (uid, pw, hasil);

-- Dashboard figures per semester: teachers (school year), students, regular
-- classes, assignments.
SELECT pg_temp.expect('dashboard ' || sem,
    ((SELECT COUNT(DISTINCT(ptk.ptk_id)) FROM tabel_ptk ptk LEFT JOIN tabel_ptk_terdaftar reg ON ptk.ptk_id = reg.ptk_id
       WHERE ( (ptk.status_keaktifan_id = '1' AND ptk.soft_delete = 0 AND reg.soft_delete = 0 AND reg.tahun_ajaran_id = left(sem, 4)
                AND reg.jenis_keluar_id IS NULL AND ptk.jenis_ptk_id IN ('91', '92')
                AND ((ptk.nip IS NOT NULL AND ptk.nip != '' AND ptk.nip != '-') OR (ptk.nuptk IS NOT NULL AND ptk.nuptk != '' AND ptk.nuptk != '-')))
              OR (ptk.status_keaktifan_id = '3' AND ptk.soft_delete = 0) ))
     || '/' || (SELECT COUNT(DISTINCT peserta_didik_id) FROM tabel_anggotakelas WHERE semester_id = sem)
     || '/' || (SELECT COUNT(*) FROM tabel_kelas WHERE semester_id = sem AND jenis_rombel = '1')
     || '/' || (SELECT COUNT(*) FROM tabel_pembelajaran WHERE semester_id = sem)),
    angka)
FROM (VALUES ('20251', '5/28/5/60'), ('20242', '3/18/5/15'), ('20241', '3/0/0/0'), ('', '2/0/0/0')) AS t (sem, angka);

-- Students listed for 20251 (regular classes only, one row each) and the
-- class each one is listed with.
SELECT pg_temp.expect('students listed in 20251',
    (SELECT COUNT(DISTINCT a.peserta_didik_id) FROM tabel_anggotakelas a JOIN tabel_kelas k USING (rombongan_belajar_id)
      JOIN tabel_siswa s ON s.peserta_didik_id = a.peserta_didik_id
      WHERE a.semester_id = '20251' AND k.jenis_rombel = 1), '27');
SELECT pg_temp.expect('lowest class of student 09',
    (SELECT k.nm_kelas FROM tabel_anggotakelas a JOIN tabel_kelas k USING (rombongan_belajar_id)
      WHERE a.semester_id = '20251' AND k.jenis_rombel = 1 AND a.peserta_didik_id = 'a1000000-0000-4000-8000-000000000009'
      ORDER BY k.tingkat_pendidikan_id, k.nm_kelas LIMIT 1), '7B');

-- Teachers listed for 2025: without and with pending local teachers.
SELECT pg_temp.expect('teacher list 2025 ' || pending::text,
    (SELECT COUNT(DISTINCT ptk.ptk_id) FROM tabel_ptk ptk LEFT JOIN tabel_ptk_terdaftar reg ON ptk.ptk_id = reg.ptk_id
      WHERE (ptk.status_keaktifan_id = 1 AND ptk.jenis_ptk_id IN (91, 92) AND ptk.soft_delete = 0
             AND (reg.tahun_ajaran_id = '2025' OR reg.tahun_ajaran_id IS NULL))
         OR (ptk.status_keaktifan_id = 3 AND (pending OR ptk.soft_delete = 0))), n)
FROM (VALUES (false, '9'), (true, '10')) AS t (pending, n);

-- Bulk completion in 20251: rows created, statuses set, admitted grades set,
-- then parents' addresses copied (only empty ones, then all).
WITH ins AS (
    INSERT INTO tabel_siswa_pelengkap (pelengkap_siswa_id, peserta_didik_id)
    SELECT uuid_generate_v4(), active.peserta_didik_id FROM (
        SELECT DISTINCT a.peserta_didik_id FROM tabel_anggotakelas a JOIN tabel_kelas k ON a.rombongan_belajar_id = k.rombongan_belajar_id
         WHERE a.semester_id = '20251' AND k.jenis_rombel = 1) active
    WHERE NOT EXISTS (SELECT 1 FROM tabel_siswa_pelengkap p WHERE p.peserta_didik_id = active.peserta_didik_id)
    RETURNING 1)
SELECT pg_temp.expect('complement rows created', COUNT(*), '4') FROM ins;
SELECT pg_temp.expect('empty statuses', COUNT(*), '8') FROM tabel_siswa_pelengkap p
 WHERE p.peserta_didik_id IN (SELECT a.peserta_didik_id FROM tabel_anggotakelas a JOIN tabel_kelas k USING (rombongan_belajar_id)
                               WHERE a.semester_id = '20251' AND k.jenis_rombel = 1)
   AND (p.status_dalam_kel IS NULL OR TRIM(p.status_dalam_kel) = '');
SELECT pg_temp.expect('empty admitted grades', COUNT(*), '7') FROM tabel_siswa_pelengkap p
 WHERE p.peserta_didik_id IN (SELECT a.peserta_didik_id FROM tabel_anggotakelas a JOIN tabel_kelas k USING (rombongan_belajar_id)
                               WHERE a.semester_id = '20251' AND k.jenis_rombel = 1)
   AND (p.diterima_kelas IS NULL OR TRIM(p.diterima_kelas) = '');
SELECT pg_temp.expect('parents'' addresses to fill (' || mode || ')',
    (SELECT COUNT(*) FROM tabel_siswa_pelengkap p JOIN tabel_siswa s ON s.peserta_didik_id = p.peserta_didik_id
      WHERE p.peserta_didik_id IN (SELECT a.peserta_didik_id FROM tabel_anggotakelas a JOIN tabel_kelas k USING (rombongan_belajar_id)
                                    WHERE a.semester_id = '20251' AND k.jenis_rombel = 1)
        AND s.alamat_siswa IS NOT NULL AND TRIM(s.alamat_siswa) != ''
        AND (timpa OR p.alamat_ortu IS NULL OR TRIM(p.alamat_ortu) = '')), n)
FROM (VALUES ('only empty', '10', false), ('all', '21', true)) AS t (mode, n, timpa);

-- Class list of 20251 in its order, with member counts.
SELECT pg_temp.expect('class list 20251',
    (SELECT string_agg(nm_kelas || ':' || jml, ',' ORDER BY rang, tingkat_pendidikan_id, nm_kelas)
       FROM (SELECT r.nm_kelas, r.tingkat_pendidikan_id,
                    CASE WHEN r.jenis_rombel = 1 THEN 1 WHEN r.jenis_rombel = 51 THEN 2 ELSE 3 END AS rang,
                    (SELECT COUNT(*) FROM tabel_anggotakelas ak WHERE ak.rombongan_belajar_id = r.rombongan_belajar_id) AS jml
               FROM tabel_kelas r WHERE r.semester_id = '20251') x),
    '7A:6,7B:5,8A:6,8B:5,9A:6,Pramuka:2,Pengayaan Matematika:0');

ROLLBACK;
