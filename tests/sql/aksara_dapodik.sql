-- Dapodik's names as a LATIN1 database holds them: é and ü (LATIN1 has no ’
-- or –). Loaded into the Dapodik fixture's LATIN1 copy only
-- (scripts/test-db); ids as in dapodik_seed.sql.
UPDATE peserta_didik SET alamat_jalan = 'Jl. Mélati Süd No. 4'
 WHERE peserta_didik_id = 'a1000000-0000-4000-8000-000000000001';
UPDATE ref.mst_wilayah SET nama = 'Kec. Karangsarié' WHERE nama = 'Kec. Karangsari';
