-- Large school for the report-card database: 2,000 students (N with the
-- setting sorvanta.murid=N, PGOPTIONS='-c sorvanta.murid=N') in 60 regular
-- classes of semester 20251 (grades 7 to 9, twenty classes each, named
-- "VII-01" to "IX-20"), 120 teachers registered for 2025 (112 from Dapodik,
-- 8 local ones: 4 active, 4 pending), a homeroom teacher on every class and
-- fifteen teaching assignments per class.
--
-- Run against a database loaded with rapor_schema.sql, with or without the
-- small seed (the school row and the semesters are added only when missing):
--   psql -v ON_ERROR_STOP=1 -d DB -f tests/sql/generate_large.sql
--
-- Every id is derived from fixed text (md5(...)::uuid), so the result is the
-- same on every run and the student ids match generate_large_dapodik.sql.
-- Running it twice changes nothing; a run with a larger N adds the students
-- after the ones already there.
--
-- Student i (1..2000, or 1..N):
--   id          md5('siswa-' || i)::uuid
--   class       number k = (i - 1) % 60 + 1, grade 7 + (k - 1) / 20
--   membership  md5('anggota-20251-' || i)::uuid
--   complement  for every i not divisible by 10
--   address     NULL when i is divisible by 25

BEGIN;

INSERT INTO semester (semester_id, tahun_ajaran_id, nama_semester, semester, periode_aktif) VALUES
('20241', '2024', '2024/2025 Ganjil', 1, '0'),
('20242', '2024', '2024/2025 Genap',  2, '0'),
('20251', '2025', '2025/2026 Ganjil', 1, '1')
ON CONFLICT (semester_id) DO NOTHING;

INSERT INTO tabel_sekolah (sekolah_id, nama, npsn, alamat, kode_pos, nm_kepsek, nip_kepsek)
SELECT md5('sekolah-besar')::uuid, 'SMP Negeri 1 Banjarwangi', '20281001',
       'Jl. Siliwangi No. 1, Banjarwangi', '46281', 'H. Ahmad Fauzi, S.Pd., M.M.', '197001011995121001'
WHERE NOT EXISTS (SELECT 1 FROM tabel_sekolah);

INSERT INTO tabel_kurikulum (kurikulum_id, nama_kurikulum) VALUES
(101, 'Kurikulum Merdeka SMP')
ON CONFLICT (kurikulum_id) DO NOTHING;

-- Teachers 1..120: kind 92, every seventh of kind 91; every ninth without a
-- NIP (its NUPTK still counts it on the dashboard). 1..112 come from Dapodik;
-- 113..120 are local teachers added in the report-card database (no NUPTK,
-- no titles), 113..116 active and 117..120 still pending.
INSERT INTO tabel_ptk (ptk_id, nama, nip, nuptk, jenis_kelamin, tempat_lahir, tanggal_lahir, jenis_ptk_id, status_keaktifan_id, soft_delete)
SELECT md5('guru-' || t)::uuid,
       (ARRAY['Asep','Budi','Cecep','Dadang','Endang','Fitri','Gugun','Hani','Iis','Jajang',
              'Kokom','Lilis','Maman','Neneng','Opik','Popon','Rahmat','Sri','Tuti','Ujang'])[1 + t % 20]
       || ' ' ||
       (ARRAY['Suherman','Rahayu','Mulyana','Kurniasih','Hidayat','Permana','Lestari','Saputra',
              'Wijaya','Nurhayati','Setiadi','Rosita','Gunawan'])[1 + (t * 7) % 13],
       CASE WHEN t % 9 = 0 THEN NULL
            ELSE to_char(date '1970-01-01' + t * 97, 'YYYYMMDD') || '2000' || lpad((t % 100)::text, 2, '0') || '1' || lpad((t % 1000)::text, 3, '0') END,
       CASE WHEN t > 112 THEN NULL ELSE lpad((4400000000000000 + t * 1373)::text, 16, '0') END,
       CASE WHEN t % 2 = 0 THEN 'P' ELSE 'L' END,
       'Banjarwangi',
       date '1970-01-01' + t * 97,
       CASE WHEN t > 112 THEN 92 WHEN t % 7 = 0 THEN 91 ELSE 92 END,
       CASE WHEN t > 112 THEN 3 ELSE 1 END,
       CASE WHEN t > 116 THEN 1 ELSE 0 END
FROM generate_series(1, 120) AS t
ON CONFLICT (ptk_id) DO NOTHING;

INSERT INTO tabel_ptk_pelengkap (ptk_pelengkap_id, ptk_id, gelar_depan, gelar_belakang)
SELECT md5('guru-pelengkap-' || t)::uuid, md5('guru-' || t)::uuid,
       CASE WHEN t > 112 THEN NULL WHEN t % 10 = 0 THEN 'Dra.' ELSE '' END,
       CASE WHEN t > 112 THEN NULL WHEN t % 3 = 0 THEN 'S.Pd., M.Pd.' ELSE 'S.Pd.' END
FROM generate_series(1, 120) AS t
ON CONFLICT (ptk_pelengkap_id) DO NOTHING;

INSERT INTO tabel_ptk_terdaftar (ptk_terdaftar_id, ptk_id, sekolah_id, tahun_ajaran_id, jenis_keluar_id, soft_delete)
SELECT md5('terdaftar-2025-' || t)::uuid, md5('guru-' || t)::uuid,
       (SELECT sekolah_id FROM tabel_sekolah ORDER BY npsn LIMIT 1),
       '2025', NULL, 0
FROM generate_series(1, 120) AS t
ON CONFLICT (ptk_terdaftar_id) DO NOTHING;

-- Classes 1..60 of 20251.
INSERT INTO tabel_kelas (rombongan_belajar_id, semester_id, nm_kelas, jenis_rombel, tingkat_pendidikan_id, kurikulum_id, ptk_id, ruang)
SELECT md5('kelas-20251-' || k)::uuid,
       '20251',
       (ARRAY['VII','VIII','IX'])[1 + (k - 1) / 20] || '-' || lpad((1 + (k - 1) % 20)::text, 2, '0'),
       1,
       7 + (k - 1) / 20,
       101,
       md5('guru-' || k)::uuid,
       'R-' || lpad(k::text, 3, '0')
FROM generate_series(1, 60) AS k
ON CONFLICT (rombongan_belajar_id) DO NOTHING;

INSERT INTO tabel_siswa (peserta_didik_id, nm_siswa, nis, nisn, jenis_kelamin, tempat_lahir, tanggal_lahir, nama_ayah, nama_ibu, alamat_siswa)
SELECT md5('siswa-' || i)::uuid,
       CASE WHEN i % 50 = 0 THEN lower(n.nama) ELSE n.nama END,
       '9' || lpad(i::text, 5, '0'),
       '01' || lpad((i * 7919 % 100000000)::text, 8, '0'),
       CASE WHEN i % 2 = 0 THEN 'P' ELSE 'L' END,
       'Banjarwangi',
       date '2010-01-01' + (i * 37) % 1000,
       NULL, NULL,
       CASE WHEN i % 25 = 0 THEN NULL
            ELSE (ARRAY['Jl. Siliwangi','Jl. Pajajaran','Jl. Ciptomangunkusumo','Kp. Sukajadi','Kp. Margaluyu',
                        'Jl. Merdeka','Jl. Veteran','Perum Banjar Indah'])[1 + i % 8] || ' No. ' || (1 + i % 99) END
FROM generate_series(1, COALESCE(NULLIF(current_setting('sorvanta.murid', true), '')::int, 2000)) AS i
CROSS JOIN LATERAL (
    SELECT (ARRAY['Aditya','Bayu','Cahya','Dinda','Elsa','Farhan','Galih','Hana','Ilham','Jihan',
                  'Kevin','Laila','Mila','Nabil','Octa','Pandu','Qori','Rizal','Sinta','Tegar',
                  'Ulfa','Vino','Wulan','Yudha','Zaki','Anisa','Bima','Citra','Dewa','Fikri',
                  'Gina','Hilmi','Intan','Jaka','Kirana','Lutfi','Mega','Nadia','Putra','Rara'])[1 + (i * 7) % 40]
           || ' ' ||
           (ARRAY['Pratama','Saputra','Lestari','Wibowo','Nugraha','Permana','Maulana','Anggraini',
                  'Kusuma','Ramadhan','Fauzi','Hidayat','Rahmawati','Setiawan','Purnama','Firmansyah',
                  'Agustina','Kurniawan','Syahputra','Wulandari','Hakim','Nuraeni','Sopian','Gunawan',
                  'Handayani','Suryadi','Fitriani','Rosadi','Mulyadi','Safitri'])[1 + (i * 13 + i / 40) % 30] AS nama
) AS n
ON CONFLICT (peserta_didik_id) DO NOTHING;

INSERT INTO tabel_siswa_pelengkap (pelengkap_siswa_id, peserta_didik_id, status_dalam_kel, anak_ke, sekolah_asal, diterima_kelas, alamat_ortu, telepon_ortu, alamat_wali, telepon_wali)
SELECT md5('pelengkap-' || i)::uuid,
       md5('siswa-' || i)::uuid,
       CASE WHEN i % 7 = 0 THEN NULL WHEN i % 31 = 0 THEN 'Anak Angkat' ELSE 'Anak Kandung' END,
       1 + i % 4,
       'SD Negeri ' || (1 + i % 12) || ' Banjarwangi',
       CASE WHEN i % 9 = 0 THEN NULL ELSE 'VII' END,
       CASE WHEN i % 3 = 0 THEN NULL ELSE 'Kp. Sukajadi RT ' || lpad((1 + i % 9)::text, 3, '0') || '/' || lpad((1 + i % 5)::text, 3, '0') END,
       '0812' || lpad((i * 104729 % 100000000)::text, 8, '0'),
       NULL, NULL
FROM generate_series(1, COALESCE(NULLIF(current_setting('sorvanta.murid', true), '')::int, 2000)) AS i
WHERE i % 10 <> 0
ON CONFLICT (pelengkap_siswa_id) DO NOTHING;

INSERT INTO tabel_anggotakelas (anggota_rombel_id, peserta_didik_id, semester_id, rombongan_belajar_id, jenis_pendaftaran_id)
SELECT md5('anggota-20251-' || i)::uuid,
       md5('siswa-' || i)::uuid,
       '20251',
       md5('kelas-20251-' || ((i - 1) % 60 + 1))::uuid,
       1
FROM generate_series(1, COALESCE(NULLIF(current_setting('sorvanta.murid', true), '')::int, 2000)) AS i
ON CONFLICT (anggota_rombel_id) DO NOTHING;

-- Fifteen subjects in every class (900 assignments); the teacher rotates
-- over the 80 registrations, and every thirteenth assignment has none yet.
INSERT INTO tabel_pembelajaran (pembelajaran_id, semester_id, rombongan_belajar_id, mata_pelajaran_id, nama_mata_pelajaran, ptk_terdaftar_id, jam_mengajar_per_minggu, status_di_kurikulum)
SELECT md5('pembelajaran-20251-' || k || '-' || m.no)::uuid,
       '20251',
       md5('kelas-20251-' || k)::uuid,
       1000 + m.no,
       m.nama,
       CASE WHEN (k * 11 + m.no) % 13 = 0 THEN NULL
            ELSE md5('terdaftar-2025-' || (1 + (k * 11 + m.no) % 80))::uuid END,
       m.jam,
       1
FROM generate_series(1, 60) AS k
CROSS JOIN (VALUES
    (1,  'Pendidikan Agama Islam dan Budi Pekerti', 3),
    (2,  'Pendidikan Pancasila', 3),
    (3,  'Bahasa Indonesia', 6),
    (4,  'Matematika', 5),
    (5,  'Ilmu Pengetahuan Alam (IPA)', 5),
    (6,  'Ilmu Pengetahuan Sosial (IPS)', 4),
    (7,  'Bahasa Inggris', 4),
    (8,  'Seni Budaya', 3),
    (9,  'Pendidikan Jasmani, Olahraga, dan Kesehatan (PJOK)', 3),
    (10, 'Informatika', 2),
    (11, 'Prakarya', 2),
    (12, 'Bahasa dan Sastra Sunda', 2),
    (13, 'Baca Tulis Al-Quran', 1),
    (14, 'Pendidikan Lingkungan Hidup', 1),
    (15, 'Koding dan Kecerdasan Artifisial', 2)
) AS m (no, nama, jam)
ON CONFLICT (pembelajaran_id) DO NOTHING;

COMMIT;

ANALYZE;

-- ===========================================================================
-- Report data of the 20251 memberships. Each student carries one homeroom
-- note, formative marks in four subjects, summative marks in two,
-- descriptions in two, one mid-term description and end-of-term marks in
-- two: twelve rows, about 400 per class across the six report tables, each
-- on the student's class. Subject m of student i is the assignment
-- md5('pembelajaran-20251-' || k || '-' || m) of the student's class k.
--   homeroom note  md5('cat-wali-20251-' || i)::uuid
--   other rows     md5('<table>-20251-' || i || '-' || m)::uuid
--                  <table>: nilai-formatif, sumatif-pas, deskripsi,
--                  deskripsi-tengah, ptspas
-- ===========================================================================

BEGIN;

CREATE TEMP TABLE rapor_besar ON COMMIT DROP AS
SELECT i,
       md5('siswa-' || i)::uuid AS siswa,
       md5('anggota-20251-' || i)::uuid AS anggota,
       md5('kelas-20251-' || ((i - 1) % 60 + 1))::uuid AS kelas,
       (i - 1) % 60 + 1 AS k
FROM generate_series(1, COALESCE(NULLIF(current_setting('sorvanta.murid', true), '')::int, 2000)) AS i;

INSERT INTO tabel_cat_wali (id_cat_wali, peserta_didik_id, semester_id, rombongan_belajar_id, catatan)
SELECT md5('cat-wali-20251-' || i)::uuid, siswa, '20251', kelas,
       (ARRAY['Aktif dan rajin mengikuti pelajaran.', 'Perlu meningkatkan kedisiplinan.',
              'Sudah menunjukkan kemajuan yang baik.', 'Pertahankan semangat belajarnya.'])[1 + i % 4]
FROM rapor_besar
ON CONFLICT (id_cat_wali) DO NOTHING;

INSERT INTO tabel_nilai_formatif (id_nilai_formatif, peserta_didik_id, semester_id, rombongan_belajar_id, pembelajaran_id, nilai)
SELECT md5('nilai-formatif-20251-' || i || '-' || m)::uuid, siswa, '20251', kelas,
       md5('pembelajaran-20251-' || k || '-' || m)::uuid, 60 + (i * 7 + m * 13) % 40
FROM rapor_besar CROSS JOIN generate_series(1, 4) AS m
ON CONFLICT (id_nilai_formatif) DO NOTHING;

INSERT INTO tabel_sumatif_pas (id_sumatif_pas, peserta_didik_id, semester_id, rombongan_belajar_id, pembelajaran_id, nilai)
SELECT md5('sumatif-pas-20251-' || i || '-' || m)::uuid, siswa, '20251', kelas,
       md5('pembelajaran-20251-' || k || '-' || m)::uuid, 55 + (i * 11 + m * 17) % 45
FROM rapor_besar CROSS JOIN generate_series(1, 2) AS m
ON CONFLICT (id_sumatif_pas) DO NOTHING;

INSERT INTO tabel_deskripsi (id_deskripsi, anggota_rombel_id, rombongan_belajar_id, pembelajaran_id, deskripsi)
SELECT md5('deskripsi-20251-' || i || '-' || m)::uuid, anggota, kelas,
       md5('pembelajaran-20251-' || k || '-' || m)::uuid,
       (ARRAY['Menunjukkan penguasaan yang baik.', 'Perlu bimbingan dalam beberapa materi.'])[1 + (i + m) % 2]
FROM rapor_besar CROSS JOIN generate_series(1, 2) AS m
ON CONFLICT (id_deskripsi) DO NOTHING;

INSERT INTO tabel_deskripsi_tengah (id_deskripsi_tengah, anggota_rombel_id, rombongan_belajar_id, pembelajaran_id, deskripsi)
SELECT md5('deskripsi-tengah-20251-' || i || '-1')::uuid, anggota, kelas,
       md5('pembelajaran-20251-' || k || '-1')::uuid, 'Capaian tengah semester sesuai harapan.'
FROM rapor_besar
ON CONFLICT (id_deskripsi_tengah) DO NOTHING;

INSERT INTO tabel_ptspas (id_ptspas, anggota_rombel_id, rombongan_belajar_id, pembelajaran_id, nilai)
SELECT md5('ptspas-20251-' || i || '-' || m)::uuid, anggota, kelas,
       md5('pembelajaran-20251-' || k || '-' || m)::uuid, 50 + (i * 13 + m * 7) % 50
FROM rapor_besar CROSS JOIN generate_series(1, 2) AS m
ON CONFLICT (id_ptspas) DO NOTHING;

COMMIT;

ANALYZE tabel_cat_wali, tabel_nilai_formatif, tabel_sumatif_pas, tabel_deskripsi, tabel_deskripsi_tengah, tabel_ptspas;
